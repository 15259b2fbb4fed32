// The board channel set-up dialog on a fake board, and the port scheduling dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "outside/faxline/Calyx.h"
#include "outside/platform/IniFile.h"
#include "ports/ui/CDlgBoardChannels.h"
#include "ports/ui/CDlgPortScheduling.h"
#include "shell/ui/MessageBox.h"
#include "tests/ports/FakeBoard.h"
#include "tests/ports/PortsTestSupport.h"
#include "tests/support/WidgetTest.h"

namespace {

using form::Child;

// Each test starts from an emptied port table and a freshly installed fake board. A test must fill
// the board's state through `board` before it constructs a dialog, because the dialog lists its
// channels while it is being constructed.
class BoardDialogTest : public testing::Test {
protected:
    BoardDialogTest()
        : env("", "")
        , board(FakeBoard::Install())
    {
        // Throws away message texts left over from an earlier test, so the first take in a test
        // returns only its own.
        MessageBox::TakeShownTexts();
    }
    ~BoardDialogTest() override
    {
        // Closes the whole table, whichever slots the test filled, while the fake is still
        // installed to receive the calls. Members are destroyed after this body, so `env` is still
        // alive here too.
        for (int s = 0; s < kPortTableSize; ++s)
            theApp.ClosePortSlot(s);
        FakeBoard::Remove();
    }

    // Joins the first four columns of each top-level row with "|", so one comparison covers the
    // whole list, its order and its row count.
    static QStringList Rows(QTreeWidget* list)
    {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList columns;
            for (int c = 0; c < 4; ++c)
                columns << list->topLevelItem(i)->text(c);
            rows << columns.join('|');
        }
        return rows;
    }
    // Clears the selection first so that exactly one row ends up selected. The row must exist,
    // since topLevelItem() gives null for an index out of range.
    static void Select(QTreeWidget* list, int row)
    {
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
    }

    PortsFixture env;
    std::shared_ptr<FakeBoard::State> board;
};

// Follows one dialog through a refused and then an accepted OK, and checks that the accepted one
// reaches the board, the port table and the ini file.
TEST_F(BoardDialogTest, BrooktroutChecksItsFileOpensTheChosenChannelAndKeepsTheModes)
{
    // With these values the list is expected to show Channel0 and Channel2 and to skip Channel1.
    board->brooktroutInfo = { 1, 2, 1, 0, 1 };
    board->busy = { "Channel2" };
    // Must come after the board's values are set, because the application object keeps the result
    // of this call.
    theApp.m_pBrooktroutInfo = GetChannelInfo();
    // Stored port names carry a "B" before the channel name, so this entry is what makes Channel2
    // an AUTO row. The count of 1 makes PORTNAME1 the next free entry.
    ini::WriteString(env.line.iniFile, "Auto Ports", "PORTNAME0", "BChannel2");
    ini::WriteInt(env.line.iniFile, "Fax", "Number Of Auto Ports", 1);
    CDlgBoardChannels dialog(BoardKind::Brooktrout);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Open Brooktrout Channels");
    EXPECT_EQ(Child<QPushButton>(dialog, "okButton")->text(), "&Open");
    auto* list = Child<QTreeWidget>(dialog, "channelsTreeWidget");
    // Channel2 is OPENED because the fake reports it busy, and AUTO because of the ini entry;
    // Channel0 has neither.
    EXPECT_EQ(Rows(list), QStringList({ "Channel0|Fake Channel0|FREE|MANUAL", "Channel2|Fake Channel2|OPENED|AUTO" }));
    EXPECT_EQ(list->header()->sectionSize(1), 145);
    EXPECT_FALSE(Child<QComboBox>(dialog, "nmsProtocolComboBox")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(dialog, "testButton")->isVisible());
    auto* config = Child<QLineEdit>(dialog, "configLineEdit");
    EXPECT_EQ(config->text(), "btcall.cfg");
    auto* header = Child<QCheckBox>(dialog, "headerCheckBox");
    EXPECT_EQ(header->text(), "&Create Header / Footer");
    // Besides disabling the footer choice, this is the value expected as Header=0 in the ini after
    // OK.
    header->setChecked(false);
    EXPECT_FALSE(Child<QRadioButton>(dialog, "footerRadioButton")->isEnabled());

    // An OPENED row cannot be opened by a click; a FREE one can.
    auto* ok = Child<QPushButton>(dialog, "okButton");
    Select(list, 1);
    EXPECT_FALSE(ok->isEnabled());
    Select(list, 0);
    ASSERT_TRUE(ok->isEnabled());
    // The folder exists but the file does not, so the click must fail on the file check alone and
    // leave no port open.
    config->setText(QString::fromStdString(env.line.folder + "/missing.cfg"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "The configutation file does not exist." });
    EXPECT_TRUE(dialog.isVisible()) << "the check keeps the dialog open";
    EXPECT_EQ(dialog.focusWidget(), config);
    EXPECT_EQ(theApp.m_nOpenPorts, 0);

    const std::string file = env.line.folder + "/btcall.CFG";
    // The file has to exist before the second OK, which repeats the check.
    std::ofstream(file) << "config\n";
    config->setText(QString::fromStdString(file));
    // Chosen before OK so that Channel0 is both opened and added to the automatic ports.
    QTest::mouseClick(Child<QPushButton>(dialog, "autoOpenButton"), Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(theApp.m_nOpenPorts, 1);
    EXPECT_EQ(theApp.m_nPortCodes[0], 128);
    EXPECT_EQ(board->opened, std::vector<std::string> { "Channel0|" + file + "|1" });
    const std::string& ini = env.line.iniFile;
    EXPECT_EQ(ini::ReadString(ini, "Brooktrout", "Config file", ""), file);
    EXPECT_EQ(ini::ReadInt(ini, "Fax", "Header", -1), 0);
    // The count goes from 1 to 2 while the entries are numbered from 0, so the new port is
    // PORTNAME1 and the existing PORTNAME0 keeps its place.
    EXPECT_EQ(ini::ReadInt(ini, "Fax", "Number Of Auto Ports", -1), 2);
    EXPECT_EQ(ini::ReadString(ini, "Auto Ports", "PORTNAME1", ""), "BChannel0");
}

TEST_F(BoardDialogTest, NmsOffersItsProtocolsAndSendsTheDigitsRule)
{
    board->nmsChannels = { 1 };
    theApp.m_nNmsBoards = NMS_GetBoardNum();
    CDlgBoardChannels dialog(BoardKind::Nms);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Open NMS Channels");
    EXPECT_FALSE(Child<QCheckBox>(dialog, "headerCheckBox")->isVisible());
    auto* protocols = Child<QComboBox>(dialog, "nmsProtocolComboBox");
    ASSERT_EQ(protocols->count(), 10);
    EXPECT_EQ(protocols->itemText(1), "Digital/Analog Wink Start (inbound only) (DID0)");
    EXPECT_EQ(protocols->currentIndex(), 0);
    auto* digits = Child<QSpinBox>(dialog, "didDigitsSpinBox");
    EXPECT_EQ(digits->value(), 3);
    // Index 9 is the last of the ten protocols, and the board must receive its code, GST9. The
    // digits box is set to 26, yet the board is expected to get 3, the value the box started with.
    protocols->setCurrentIndex(9);
    digits->setValue(26);
    // The test selects no row itself; the dialog must come up ready to open the only channel.
    QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    EXPECT_EQ(board->nmsProtocols, std::vector<std::string> { "GST9" });
    EXPECT_EQ(board->nmsDigits, std::vector<int> { 3 });
    EXPECT_EQ(theApp.m_nPortCodes[0], 490);
}

TEST_F(BoardDialogTest, DialogicSaysWhenAChannelDoesNotConnect)
{
    board->dialogicChannels = { 1 };
    // Makes the fake refuse this one channel, so the failure comes from the board and not from a
    // check in the dialog.
    board->failingOpen = { "dxxxB1C1" };
    theApp.m_nDialogicBoards = D_GetBoardNum();
    CDlgBoardChannels dialog(BoardKind::Dialogic);
    QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Unable to connect channel!" });
    // The time is the fixture's fixed clock, set to noon, which is why the whole log line can be
    // compared.
    EXPECT_EQ(env.Lines(), std::vector<std::string> { "12:00:00  dxxxB1C1: Unable to open channel." });
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
}

TEST_F(BoardDialogTest, GammaLinkTestsAgainWithTheFileTyped)
{
    board->gammaLinkChannels = 2;
    board->gammaLinkNeedsConfig = 1;
    board->failingTest = { "Channel1" };
    theApp.m_nGammaLinkChannels = CalyxGammaLinkChannelCount();
    CDlgBoardChannels dialog(BoardKind::GammaLink);
    auto* list = Child<QTreeWidget>(dialog, "channelsTreeWidget");
    // The channels are already tested during construction, so the failure shows before any button
    // is pressed.
    EXPECT_EQ(list->topLevelItem(1)->text(1), "TEST FAILED");
    auto* test = Child<QPushButton>(dialog, "testButton");
    auto* config = Child<QLineEdit>(dialog, "configLineEdit");
    config->setText("gl.cfg");
    EXPECT_TRUE(test->isEnabled());
    // The test button follows the text at each change: because this board needs a configuration
    // file, an empty field switches it off.
    config->clear();
    EXPECT_FALSE(test->isEnabled()) << "the board needs a file";
    config->setText("gl.cfg");
    board->failingTest.clear();
    // Drops the calls recorded during construction, so that the list below holds only those of the
    // click. Both channels are tested again, not just the failed one, each with the typed name.
    board->tested.clear();
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Fake Channel1");
    EXPECT_EQ(board->tested, (std::vector<std::string> { "Channel0|gl.cfg", "Channel1|gl.cfg" }));
}

TEST_F(BoardDialogTest, WithoutChannelsTheButtonsAreOff)
{
    // The fake is left without channels, so the dialog has to cope with an empty list.
    CDlgBoardChannels dialog(BoardKind::Dialogic);
    for (const char* name : { "okButton", "autoOpenButton", "manualOpenButton" })
        EXPECT_FALSE(Child<QPushButton>(dialog, name)->isEnabled()) << name;
}

TEST(PortSchedulingDialogTest, AsksFirstRefusesAnHourOf24AndWritesTheNightWindow)
{
    // The ini turns whole weekends off and says nothing of weekdays, so the weekend hours start
    // enabled while the weekday hours start disabled.
    PortsFixture env("", "[Port Scheduling]\nWholeWeekends=0\nWeekendsFromHour=8\n");
    MessageBox::TakeShownTexts();
    QWidget owner;
    // No: no dialog.
    MessageBox::QueueAnswer(QMessageBox::No);
    RunPortScheduling(&owner);
    const QStringList question { "Port scheduling is an advanced feature that no broadcast needs. Please read the "
                                 "product manual before you use it.\nDo you want to continue?" };
    EXPECT_EQ(MessageBox::TakeShownTexts(), question);

    bool shown = false;
    // Has to be registered before RunPortScheduling, which does not return while the modal dialog
    // is open. `shown` proves that the body ran; otherwise its checks could be skipped unnoticed.
    WhenModal<CDlgPortScheduling>(&owner, [&](CDlgPortScheduling* dialog) {
        shown = true;
        EXPECT_EQ(MessageBox::TakeShownTexts(), question);
        auto* from = dialog->findChild<QRadioButton*>("weekdaysFromRadioButton");
        auto* fromHour = dialog->findChild<QSpinBox*>("weekdaysFromHourSpinBox");
        auto* weekendHour = dialog->findChild<QSpinBox*>("weekendsFromHourSpinBox");
        EXPECT_FALSE(fromHour->isEnabled()) << "whole day: the hours are off";
        EXPECT_TRUE(weekendHour->isEnabled());
        EXPECT_EQ(weekendHour->value(), 8);
        ClickIndicator(from);
        EXPECT_TRUE(fromHour->isEnabled());
        // The box itself accepts 24, so the refusal comes from the check on OK, which leaves the
        // dialog open with the focus on the wrong field.
        fromHour->setValue(24);
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "You must be enter integer value between 0 and 23." });
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), fromHour);
        fromHour->setValue(22);
        dialog->findChild<QSpinBox*>("weekdaysToHourSpinBox")->setValue(6);
        // Five steps up from 22 would be 27, but stepping stops at 23, although setValue() could
        // go past it.
        fromHour->stepBy(5);
        EXPECT_EQ(fromHour->value(), 23) << "the arrows stay within the hours";
        fromHour->setValue(22);
        // This OK must succeed, as it is what closes the dialog and lets RunPortScheduling return.
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    RunPortScheduling(&owner);
    EXPECT_TRUE(shown);
    const std::string& ini = env.line.iniFile;
    // Choosing the "from" button turned the whole-day flag off. The window of 22 to 6 runs past
    // midnight, so a "from" hour above the "to" hour must be accepted.
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WholeWeekdays", -1), 0);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekdaysFromHour", -1), 22);
    EXPECT_EQ(ini::ReadInt(ini, "Port Scheduling", "WeekdaysToHour", -1), 6);
    EXPECT_EQ(theApp.m_PortSchedule[2], 22); // loaded at once
    EXPECT_EQ(theApp.m_PortSchedule[4], 6);
}

// The stored minute of 75 is out of range but belongs to a group set to the whole weekend, so its
// field starts disabled. OK checks it all the same.
TEST(PortSchedulingDialogTest, ARefusedFieldOfAWholeDayGroupIsEnabledToBeMended)
{
    PortsFixture env("", "[Port Scheduling]\nWholeWeekends=1\nWeekendsToMinute=75\n");
    MessageBox::TakeShownTexts();
    CDlgPortScheduling dialog;
    dialog.show();
    auto* minute = dialog.findChild<QSpinBox*>("weekendsToMinuteSpinBox");
    ASSERT_NE(minute, nullptr);
    EXPECT_FALSE(minute->isEnabled());
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "You must be enter integer value between 0 and 59." });
    EXPECT_TRUE(dialog.isVisible());
    // The field has to be enabled before it is given the focus, since a disabled widget cannot
    // take it.
    EXPECT_TRUE(minute->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), minute);
    EXPECT_EQ(ini::ReadInt(env.line.iniFile, "Port Scheduling", "WeekendsToMinute", -1), 75) << "nothing written";
}

} // namespace
