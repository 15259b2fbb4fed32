/*
 * Operates the COM port setup dialog as a user would, selecting rows, typing and clicking, and
 * then compares its labels, the port table in theApp and the ini files. One fixture maps the
 * virtual modem to COM2 through the ini; the other lets the program discover it under a made-up
 * device root. Both change process-wide state, so their destructors empty the port table and
 * remove the backend for the next test. Modal dialogs are answered from timers, because the call
 * that opens them does not return until they close.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/PortBackend.h"
#include "outside/faxline/SerialDevices.h"
#include "outside/faxline/modem/ClassOneBackend.h"
#include "outside/platform/IniFile.h"
#include "ports/ui/CDlgSetupComPorts.h"
#include "ports/ui/CDlgSetupComPortsStatus.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/CDlgWarning.h"
#include "shell/ui/MessageBox.h"
#include "tests/outside/faxline/FaxlineTestSupport.h"
#include "tests/outside/faxline/modem/VirtualModem.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

namespace {

using form::Child;

// COM1 on the simulated line and COM2 on the virtual modem; the program ini is the layer's.
class SetupComPorts : public testing::Test {
protected:
    SetupComPorts()
        : modem(TestTempRoot() + "/setup-received.tif")
        , env("Lines=1\n", "[Port Devices]\nCOM2=" + modem.devicePath() + "\n")
    {
        InstallDeviceBackend(std::make_unique<ClassOneBackend>());
        theApp.m_szIniFile = env.iniFile;
        // Four port numbers are allowed, yet the tests expect rows for COM1 and COM2 only: a
        // number with neither a simulated line nor a device gets no row.
        theApp.m_nMaxComPorts = 4;
        g_szDataFolder = env.folder + "/data";
        // The environment variable must be set for the test run, since getenv returns null
        // otherwise and a string cannot be made from that.
        g_szProgramFolder = std::getenv("SENDWELL_PROGRAM_DATA_DIR");
        // Drops the message texts an earlier test left behind, so that a later TakeShownTexts
        // returns this test's own.
        MessageBox::TakeShownTexts();
    }
    ~SetupComPorts() override
    {
        // The layer's ports go with the fixture; the table must not keep them.
        for (int s = 0; s < kPortTableSize; ++s)
            theApp.m_pPorts[s] = nullptr;
        theApp.m_nOpenPorts = 0;
        // The backend goes while the modem is still there, as the members are destroyed after this
        // body.
        InstallDeviceBackend(nullptr);
    }

    // Clears the old selection first, so that exactly one row is selected afterwards. A failed
    // ASSERT leaves only this helper; the calling test is marked as failed but carries on.
    void SelectRow(QTreeWidget* list, const QString& name)
    {
        list->clearSelection();
        const auto rows = list->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(rows.size(), 1) << name.toStdString();
        rows.front()->setSelected(true);
    }

    // Pairs the port name with its status and mode joined by a space, for example "COM2" with
    // "FREE MANUAL".
    static std::vector<std::pair<QString, QString>> Rows(QTreeWidget* list)
    {
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.emplace_back(
                list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1) + " " + list->topLevelItem(i)->text(2));
        return rows;
    }

    // The order of these members matters: the ini text given to env contains modem.devicePath(),
    // so modem has to be constructed first.
    VirtualModem modem;
    FaxlineFixture env;
};

// Answers the next warning dialog, keeping its text; fails the test when none shows.
class WarningAnswerer {
public:
    // While a modal warning is up, the click that raised it has not returned, so the answer has to
    // come from a timer, which keeps firing in the dialog's event loop. Every 50 ms it looks at
    // the active modal widget. If no CDlgWarning ever shows, text stays empty and the caller's
    // comparison is what fails.
    WarningAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* warning = qobject_cast<CDlgWarning*>(QApplication::activeModalWidget())) {
                text = warning->findChild<QLabel*>("messageLabel")->text();
                warning->accept();
            }
        });
        m_timer.start(50);
    }
    QString text;

private:
    // Destroying the timer also ends the connection, so the lambda that captured this cannot run
    // after the object is gone.
    QTimer m_timer;
};

TEST_F(SetupComPorts, ListsThePortsAndTestsTheModem)
{
    CDlgSetupComPorts dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Open COM Ports");
    auto* list = Child<QTreeWidget>(dialog, "portsTreeWidget");
    const std::vector<std::pair<QString, QString>> expected = { { "COM1", "FREE MANUAL" }, { "COM2", "FREE MANUAL" } };
    EXPECT_EQ(Rows(list), expected);

    SelectRow(list, "COM2");
    auto* test = Child<QPushButton>(dialog, "testModemButton");
    // A disabled button ignores the click, and the label checks below would then fail without
    // showing why.
    ASSERT_TRUE(test->isEnabled());
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_TRUE(Child<QLabel>(dialog, "classTypeLabel")->text().contains("FAX Class 1"))
        << Child<QLabel>(dialog, "classTypeLabel")->text().toStdString();
    EXPECT_EQ(Child<QLabel>(dialog, "manufacturerLabel")->text(), "SpanDSP");
    EXPECT_EQ(Child<QLabel>(dialog, "dialToneLabel")->text(), "Dialtone Detected");

    // Marking a port AUTO and closing writes the list of automatic ports.
    SelectRow(list, "COM1");
    QTest::mouseClick(Child<QPushButton>(dialog, "autoOpenButton"), Qt::LeftButton);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "AUTO");
    QTest::mouseClick(Child<QPushButton>(dialog, "closeButton"), Qt::LeftButton);
    // The port names are numbered from 0 in their own section, and their count is kept under
    // "Fax": one AUTO port gives PORTNAME0 and a count of 1. The default of -1 tells a missing
    // count from a stored one.
    EXPECT_EQ(ini::ReadString(env.iniFile, "Auto Ports", "PORTNAME0", ""), "COM1");
    EXPECT_EQ(ini::ReadInt(env.iniFile, "Fax", "Number Of Auto Ports", -1), 1);
    EXPECT_EQ(ini::ReadString(env.iniFile, "Fax", "FaxName", "unset"), "unset"); // Close saves no modem settings
}

TEST_F(SetupComPorts, FailedTestShowsNoModem)
{
    // A mute device fails the identification, and the dial tone label then reports no tone as well
    // instead of staying blank.
    modem.setAnswer(VirtualModem::Answer::Mute);
    CDlgSetupComPorts dialog;
    auto* list = Child<QTreeWidget>(dialog, "portsTreeWidget");
    SelectRow(list, "COM2");
    QTest::mouseClick(Child<QPushButton>(dialog, "testModemButton"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>(dialog, "classTypeLabel")->text(), "No modem on COM2");
    EXPECT_EQ(Child<QLabel>(dialog, "dialToneLabel")->text(), "No Dialtone Detected");
}

TEST_F(SetupComPorts, OpenOpensTheChosenModemWithItsSettings)
{
    CDlgSetupComPorts dialog;
    auto* list = Child<QTreeWidget>(dialog, "portsTreeWidget");
    auto* models = Child<QComboBox>(dialog, "modemComboBox");
    ASSERT_EQ(models->count(), 4);
    // The position in the list (3) and the number kept as item data (5) are different things. The
    // "Selected" key checked below stores the position.
    EXPECT_EQ(models->itemData(3).toInt(), 5); // the second file's first model
    models->setCurrentIndex(3);
    EXPECT_EQ(Child<QLineEdit>(dialog, "setupStringLineEdit")->text(), "AT&K4");
    // Typed after the model is chosen, because the choice loads the model's setup string into the
    // dialog, as the line above shows.
    Child<QLineEdit>(dialog, "resetStringLineEdit")->setText("ATZ0");
    SelectRow(list, "COM2");
    // The modem gives a dial tone by default, so no warning comes up and the click returns without
    // an answerer.
    QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);

    EXPECT_NE(GetPortID("COM2"), 0);
    EXPECT_EQ(theApp.m_nOpenPorts, 1);
    EXPECT_NE(theApp.m_pPorts[0], nullptr);
    // The port table fills in the order of opening, not by COM number: COM2 takes slot 0, and its
    // number 2 is kept in m_nPortCodes.
    EXPECT_EQ(theApp.m_nPortCodes[0], 2);
    EXPECT_FALSE(theApp.m_bAutoOpened[0]);
    EXPECT_EQ(ini::ReadString(env.iniFile, "Fax", "IniFile", ""), "calyx2.ini");
    EXPECT_EQ(ini::ReadString(env.iniFile, "Fax", "FaxName", ""), "Generic1XonXoff");
    EXPECT_EQ(ini::ReadInt(env.iniFile, "Fax", "Selected", -1), 3);
    // The edit goes to the user's copy; the shipped file stays as it was.
    EXPECT_EQ(ini::ReadString(g_szDataFolder + "/calyx2.ini", "Generic1XonXoff", "Reset String", ""), "ATZ0");
    EXPECT_EQ(ini::ReadString(g_szProgramFolder + "/calyx2.ini", "Generic1XonXoff", "Reset String", ""), "ATZ");

    // Opened now, the port is shown so and cannot be tested.
    CDlgSetupComPorts again;
    auto* rows = Child<QTreeWidget>(again, "portsTreeWidget");
    SelectRow(rows, "COM2");
    EXPECT_EQ(rows->findItems("COM2", Qt::MatchExactly, 0).front()->text(1), "OPENED");
    EXPECT_FALSE(Child<QPushButton>(again, "testModemButton")->isEnabled());
}

// Opens COM2 with the dial-tone check on; the warning shown, if any, comes back.
QString OpenWithDialToneCheck(CDlgSetupComPorts& dialog)
{
    // COM2 must be listed in the dialog, as the first match is used without a check.
    auto* list = dialog.findChild<QTreeWidget*>("portsTreeWidget");
    list->clearSelection();
    list->findItems("COM2", Qt::MatchExactly, 0).front()->setSelected(true);
    // Created before the click, so that its timer is already running when the warning appears.
    WarningAnswerer answerer;
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    return answerer.text;
}

TEST_F(SetupComPorts, NoDialToneWarnsAndStillOpens)
{
    modem.setAnswer(VirtualModem::Answer::NoDialTone);
    CDlgSetupComPorts dialog;
    // What the status window says during the dial-tone check (which lasts long enough to see).
    QStringList said;
    // The click below does not return until the warning is answered, so the status text is sampled
    // from a timer every 5 ms. Only visible status windows count, and each text is kept once. The
    // list is declared before the timer and so outlives it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<CDlgSetupComPortsStatus*>(w);
                status && status->isVisible() && !said.contains(status->StatusText()))
                said << status->StatusText();
    });
    watch.start(5);
    EXPECT_EQ(OpenWithDialToneCheck(dialog), "No dialtone or no carrier detected on: COM2");
    // A missing dial tone is only a warning, unlike a missing modem, which keeps the port closed
    // in the next test.
    EXPECT_NE(GetPortID("COM2"), 0);
    EXPECT_TRUE(said.contains("Quillon Sendwell is checking for a dialtone...")) << said.join('|').toStdString();
}

TEST_F(SetupComPorts, NoModemWarnsAndDoesNotOpen)
{
    modem.setAnswer(VirtualModem::Answer::Mute);
    CDlgSetupComPorts dialog;
    EXPECT_EQ(OpenWithDialToneCheck(dialog), "No Dialtone Detected. No modem on: COM2");
    EXPECT_EQ(GetPortID("COM2"), 0);
    EXPECT_EQ(theApp.m_nOpenPorts, 0);
}

TEST_F(SetupComPorts, MaximumPortNumberTakesDigitsOnly)
{
    CDlgSetupComPorts dialog;
    dialog.show();
    auto* field = Child<QLineEdit>(dialog, "maxPortLineEdit");
    field->clear();
    field->setFocus();
    // The digit is accepted and the letter then brings up the message. The whole field is emptied,
    // so the valid "1" is lost along with the "a".
    QTest::keyClicks(field, "1a");
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Only digits allowed!" });
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClicks(field, "6");
    // Return commits the number, both to theApp and to the ini file.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(theApp.m_nMaxComPorts, 6);
    EXPECT_EQ(ini::ReadInt(env.iniFile, "Fax", "Maximum Number Of COM Ports", -1), 6);
}

TEST_F(SetupComPorts, WithoutModelFilesTheListIsEmpty)
{
    g_szProgramFolder = env.folder + "/no-program-files";
    // The folder exists but is empty, so the case covered is that of absent model files, not of an
    // absent folder.
    std::filesystem::create_directories(g_szProgramFolder);
    CDlgSetupComPorts dialog;
    EXPECT_EQ(Child<QComboBox>(dialog, "modemComboBox")->count(), 0);
    EXPECT_TRUE(Child<QLineEdit>(dialog, "resetStringLineEdit")->text().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(dialog, "setupStringLineEdit")->text().isEmpty());
}

TEST_F(SetupComPorts, TheMenuCommandShowsTheDialogModally)
{
    // Starts at -1, a value no row count can have, so a dialog that never appeared is told from
    // one with an empty list.
    int rows = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CDlgSetupComPorts*>(QApplication::activeModalWidget())) {
            rows = dialog->findChild<QTreeWidget*>("portsTreeWidget")->topLevelItemCount();
            dialog->reject();
        }
    });
    timer.start(50);
    // Returns only once the timer has rejected the dialog, and rows has been filled in by then.
    theApp.OnOpenComPort();
    EXPECT_EQ(rows, 2);
}

// COM1 and COM2 simulated; the virtual modem found on the machine as a USB modem.
class ChooseComDevice : public testing::Test {
protected:
    // Builds a small device tree whose by-id link leads to the virtual modem. The ini has no
    // device mapping here, so the modem can only be reached by scanning that tree.
    ChooseComDevice()
        : modem(TestTempRoot() + "/choose-received.tif")
        , env("Lines=2\n")
    {
        const std::string root = env.folder + "/machine";
        std::filesystem::create_directories(root + "/dev/serial/by-id");
        modemLink = root + "/dev/serial/by-id/usb-Virtual_Class_1_Modem-if00";
        std::filesystem::create_symlink(modem.devicePath(), modemLink);
        SetSerialDeviceRoot(root);
        InstallDeviceBackend(std::make_unique<ClassOneBackend>());
        theApp.m_szIniFile = env.iniFile;
        theApp.m_nMaxComPorts = 4;
        g_szDataFolder = env.folder + "/data";
        g_szProgramFolder = std::getenv("SENDWELL_PROGRAM_DATA_DIR");
    }
    ~ChooseComDevice() override
    {
        for (int s = 0; s < kPortTableSize; ++s)
            theApp.m_pPorts[s] = nullptr;
        theApp.m_nOpenPorts = 0;
        InstallDeviceBackend(nullptr);
        SetSerialDeviceRoot("");
    }

    // Name, status and device of every row.
    static QStringList Rows(QTreeWidget* list)
    {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            rows << row->text(0) + " " + row->text(1) + " " + row->text(3);
        }
        return rows;
    }

    VirtualModem modem;
    FaxlineFixture env;
    std::string modemLink;
};

TEST_F(ChooseComDevice, ChoosingTheModemForCom2OpensAndTestsIt)
{
    CDlgSetupComPorts dialog;
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>("portsTreeWidget");
    auto* devices = dialog.findChild<QComboBox*>("deviceComboBox");
    ASSERT_TRUE(list && devices);
    const QString link = QString::fromStdString(modemLink);
    // The modem found takes the first number after the simulated lines.
    EXPECT_EQ(Rows(list), QStringList({ "COM1 FREE simulated", "COM2 FREE simulated", "COM3 FREE " + link }));
    // A discovered device is recorded in a section of its own, apart from "Port Devices", where
    // the operator's choice goes further down.
    EXPECT_EQ(ini::ReadString(env.iniFile, "Found Port Devices", "COM3", ""), modemLink);

    list->clearSelection();
    list->findItems("COM2", Qt::MatchExactly, 0).front()->setSelected(true);
    ASSERT_TRUE(devices->isEnabled());
    EXPECT_EQ(devices->currentText(), "simulated line");
    devices->setFocus();
    // One step down leads from the simulated line to the modem. A key press is used because
    // QComboBox emits activated for user input and not for setCurrentIndex.
    QTest::keyClick(devices, Qt::Key_Down); // the operator picks the modem
    EXPECT_EQ(ini::ReadString(env.iniFile, "Port Devices", "COM2", ""), modemLink);
    // COM2 leads to the modem now, and the modem is no longer COM3 as well.
    EXPECT_EQ(Rows(list), QStringList({ "COM1 FREE simulated", "COM2 FREE " + link }));
    // The list has just lost its COM3 row, and the selection has to survive that change because
    // the test button works on the selected port.
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().front()->text(0), "COM2");

    QTest::mouseClick(dialog.findChild<QPushButton*>("testModemButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog.findChild<QLabel*>("classTypeLabel")->text().contains("FAX Class 1"))
        << dialog.findChild<QLabel*>("classTypeLabel")->text().toStdString();

    ini::WriteInt(env.iniFile, "Methods_Settings", "Check_Dialtone", 0);
    QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
    ASSERT_NE(GetPortID("COM2"), 0);
    ASSERT_NE(theApp.m_pPorts[0], nullptr);
    TSSessionParameters session;
    ASSERT_EQ(CalyxGetSessionParameters(theApp.m_pPorts[0], &session), 0);
    // The session shows just the last part of the device path, the link's own name without its
    // folders.
    EXPECT_STREQ(session.lineText, "usb-Virtual_Class_1_Modem-if00");

    // The simulated line is a choice as well; an open port keeps its line.
    CDlgSetupComPorts again;
    auto* rows = again.findChild<QTreeWidget*>("portsTreeWidget");
    rows->clearSelection();
    rows->findItems("COM2", Qt::MatchExactly, 0).front()->setSelected(true);
    EXPECT_FALSE(again.findChild<QComboBox*>("deviceComboBox")->isEnabled());
}

TEST(ComPortRules, ClassListTexts)
{
    struct Case {
        const char* list;
        const char* text;
    };
    // Class 0 reads as "Data" and the classes of the 1 and 2 families get "FAX Class". Other
    // entries pass through as "Class" plus their text, so "80" is not taken for "8" and even "X"
    // is kept. An empty list gives an empty text.
    const Case cases[] = {
        { "0,1,1.0", "Data, FAX Class 1, FAX Class 1.0" },
        { "2,2.0,2.1", "FAX Class 2, FAX Class 2.0, FAX Class 2.1" },
        { "8,80,X", "Class 8, Class 80, Class X" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(comports::ClassListText(c.list), QString(c.text));
    }
}

} // namespace
