/*
 * Drives the broadcast setup dialog through its widgets and checks what reaches the user, the
 * queue and the simulated line. The fixture adds a contact database and a two-page document to the
 * simulated line; a test writes its settings, opens the dialog, clicks or types, and reads the
 * captured message texts. The longest test follows a fax list from the Send button through the
 * logs and contact records to the pixels of the received pages. The others cover single controls,
 * refused input and cover pages, and a last one without the fixture covers failures to open a web
 * page.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <sstream>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/DialString.h"
#include "broadcast/ui/CDlgBroadcastSetup.h"
#include "imaging/ImageFileType.h"
#include "imaging/ui/CImgDoc.h"
#include "outside/faxline/HeaderBand.h"
#include "outside/imaging/QImageBridge.h"
#include "outside/imaging/TiffFormat.h"
#include "shell/ui/MessageBox.h"
#include "tests/broadcast/PrepTestSupport.h"
#include "tests/broadcast/SimLineTest.h"
#include "tests/support/WidgetTest.h"

namespace {

// Drops empty lines and strips a trailing carriage return. The emptiness test comes before the
// stripping, so "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

using form::Child;

class BroadcastSetupDialogTest : public SimLineTest {
protected:
    void SetUp() override
    {
        SimLineTest::SetUp();
        MessageBox::SetTestMode(true);
        // Discards texts left by earlier tests, so that the exact comparisons below see only what
        // this test caused.
        MessageBox::TakeShownTexts();
        db = std::make_unique<TestListDatabase>(folder);
        documentPath = folder + "/two pages.tif";
        for (int bar : { 60, 300 })
            ASSERT_TRUE(imaging::TiffAppendPage(documentPath, FaxPage(bar), imaging::TiffCompression::Group4));
        // The image document as the dialog reads it: page count, current page, file, page in memory.
        doc.m_szPath = documentPath;
        doc.m_nPages = 2;
        doc.m_nCurPage = 0;
        doc.m_nFileType = kFileTypeTiff;
        doc.m_hDIB = imaging::TiffLoadPage(documentPath, 0);
        // g_personalisation is global: the copy kept here is put back in TearDown, so the dial
        // string function set below does not leak into other tests.
        saved = g_personalisation;
        g_personalisation.dialString = DialStringFor;
    }
    void TearDown() override
    {
        // The dialog was given the address of doc and works on the list database, so it goes
        // first, before the database and the simulated line.
        dialog.reset();
        db.reset();
        g_personalisation = saved;
        MessageBox::SetTestMode(false);
        SimLineTest::TearDown();
    }
    CDlgBroadcastSetup* Open()
    {
        // Shown without a modal loop, so the test keeps control and can click, then read result()
        // afterwards. Settings and fax lists are written before this call.
        dialog = std::make_unique<CDlgBroadcastSetup>(nullptr, &doc);
        dialog->show();
        return dialog.get();
    }
    QPushButton* Send() { return Child<QPushButton>(dialog.get(), "sendButton"); }

    std::unique_ptr<TestListDatabase> db;
    std::string documentPath;
    CImgDoc doc;
    std::unique_ptr<CDlgBroadcastSetup> dialog;
    BroadcastPersonalisation saved;
    const std::vector<TestContact> five { { "Ann", "Acme", "555-0101" }, { "Bob", "Bolt", "555-0102" },
        { "Cid", "Cogs", "555-0103" }, { "Dee", "Dyes", "555-0104" }, { "Eve", "Eels", "555-0105" } };
};

} // namespace

TEST_F(BroadcastSetupDialogTest, FaxListBroadcastEndToEnd)
{
    // SimLineTest::SetUp switched the header off; this test needs it on to compare the band on the
    // received pages.
    SetIni("Fax", "Header", "1");
    SetIni("Fax", "Identification String", "SENDWELL");
    SetIni("Fax Header", "Left Position", "From: %s To: %f");
    SetIni("Fax Header", "Center Position", "%n of %y");
    SetIni("Fax Header", "Right Position", "Page %c of %p");
    SetIni("Fax Header", "Height", "40");
    db->AddFaxList("Customers", five);
    // A second list that stays unselected; its contact must keep its old send count to the end of
    // the test.
    db->AddFaxList("Zoo", { { "Zed", "Zinc", "555-0999" } });
    // Matches Cid's 555-0103 despite the different punctuation. The master remove filter is on by
    // default, so five contacts leave four recipients.
    db->AddToMasterRemoveList({ "(555) 0103" });
    OpenPorts(2);
    Open();
    auto* lists = Child<QListWidget>(dialog.get(), "faxListsListWidget");
    ASSERT_EQ(lists->count(), 2);
    EXPECT_EQ(lists->item(0)->text(), "Customers");
    EXPECT_TRUE(lists->item(0)->isSelected());
    ASSERT_TRUE(Send()->isEnabled());
    Child<QRadioButton>(dialog.get(), "fineRadio")->click();
    QTest::mouseClick(Send(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre("Preparing the fax list for sending, may take a few minutes."));
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->m_nRecipients, 4);
    // Copied now because the logs are read after the broadcast has ended, when b must no longer be
    // used.
    const std::string folderOfB = b->m_strFolder;
    EXPECT_EQ(ReadFile(folderOfB + "/Original.log"),
        "\"Ann\",\"Acme\",\"555-0101\",\"\",\"\",\"\",\"\",\"\",\"\",\"City of Ann\",\"\",\"Waiting to send\",\"4\","
        "\"555-0101\"\r\n"
        "\"Bob\",\"Bolt\",\"555-0102\",\"\",\"\",\"\",\"\",\"\",\"\",\"City of Bob\",\"\",\"Waiting to send\",\"4\","
        "\"555-0102\"\r\n"
        "\"Dee\",\"Dyes\",\"555-0104\",\"\",\"\",\"\",\"\",\"\",\"\",\"City of Dee\",\"\",\"Waiting to send\",\"4\","
        "\"555-0104\"\r\n"
        "\"Eve\",\"Eels\",\"555-0105\",\"\",\"\",\"\",\"\",\"\",\"\",\"City of Eve\",\"\",\"Waiting to send\",\"4\","
        "\"555-0105\"\r\n");
    EXPECT_EQ(ReadFile(folderOfB + "/broadcast.log"), ReadFile(folderOfB + "/Original.log"));

    // The virtual clock is moved a minute past real time so that the start time has been reached
    // at the first tick.
    clock.now = std::time(nullptr) + 60; // the start was taken from the real clock
    ASSERT_TRUE(TickUntil([] { return g_pCurrentBroadcast.load() == nullptr; }, 30));
    // Recipients leave this log as their faxes succeed, so it ends up empty while success.log
    // holds all four.
    EXPECT_EQ(ReadFile(folderOfB + "/broadcast.log"), "");
    const std::vector<std::string> success = Lines(ReadFile(folderOfB + "/success.log"));
    ASSERT_EQ(success.size(), 4u);
    // Looked up by name and not by position, since with two ports the order in which faxes finish
    // is not fixed.
    for (const char* name : { "Ann", "Bob", "Dee", "Eve" })
        EXPECT_THAT(success, testing::Contains(testing::StartsWith(std::string("\"") + name + "\"")));
    const std::string today = TodayStored();
    for (int r = 1; r <= 5; ++r) {
        const ContactRecord c = db->Contact("Customers", r);
        SCOPED_TRACE(c.name);
        // Contacts start with a count of 2 and the date 01012020. Record 3 is Cid, who was
        // filtered out and keeps both; the others go to 3 and today's date.
        EXPECT_EQ(int(c.faxesSent), r == 3 ? 2 : 3);
        EXPECT_EQ(std::string(c.lastDateSent), r == 3 ? "01012020" : today);
    }
    EXPECT_EQ(int(db->Contact("Zoo", 1).faxesSent), 2);

    // Each received fax: two pages, the header band drawn from the recipient's expanded lines.
    const std::string outbox = folder + "/SimulatedFaxes";
    const std::vector<std::string> received = Lines(ReadFile(outbox + "/received.log"));
    ASSERT_EQ(received.size(), 4u);
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(outbox)) {
        if (entry.path().extension() != ".tif")
            continue;
        const std::string path = entry.path().string();
        ASSERT_EQ(imaging::TiffGetPageCount(path), 2) << path;
        const QImage got = imaging::ToQImage(imaging::TiffLoadPage(path, 0));
        bool matched = false;
        // The file is not tied to a recipient by its name, so its band is compared with that of
        // each of the four, and one match is enough. five[2] is Cid, who gets no fax.
        for (const TestContact& c : { five[0], five[1], five[3], five[4] }) {
            TSHeaderContext header {};
            // The doubled percent signs leave %f, %c and %p in the lines for DrawHeaderBand to
            // fill in, while the sender, name and company are already expanded. For Ann the centre
            // line is "Ann of Acme".
            std::snprintf(header.lines[0], 256, "From: SENDWELL To: %%f");
            std::snprintf(header.lines[1], 256, "%s of %s", c.name.c_str(), c.company.c_str());
            std::snprintf(header.lines[2], 256, "Page %%c of %%p");
            for (TSHeaderFont& f : header.fonts) {
                std::snprintf(f.face, sizeof f.face, "Arial");
                f.size = 10;
            }
            header.height = 40;
            // A white band (index 1 black, as the line draws it); the document's bar starts below it.
            QImage expected(1728, 400, QImage::Format_Mono);
            expected.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
            expected.fill(0);
            DrawHeaderBand(expected, header, { c.fax, 1, 2, 0 });
            // Differing widths make same false at once, which also keeps the loops below from
            // reading pixels outside the narrower image.
            bool same = got.width() == expected.width();
            // Only the 40 rows of the band are compared, each pixel as dark or light around grey
            // level 128, and the first difference ends both loops.
            for (int y = 0; same && y < 40; ++y)
                for (int x = 0; same && x < expected.width(); ++x)
                    same = (qGray(got.pixel(x, y)) < 128) == (qGray(expected.pixel(x, y)) < 128);
            matched = matched || same;
        }
        EXPECT_TRUE(matched) << path << " header band matches no recipient";
        ++checked;
    }
    // Without this count the loop would pass unnoticed if the folder held no .tif file.
    EXPECT_EQ(checked, 4);
}

// No fax list is added here, so Send depends on the typed number alone.
TEST_F(BroadcastSetupDialogTest, TypedNumberEnablesSendOnlyWithFaxNumberCharacters)
{
    Open();
    auto* typed = Child<QLineEdit>(dialog.get(), "typedNumberEdit");
    const std::pair<const char*, bool> cases[]
        = { { "555 0101 #", true }, { "(555) 010-1,*", true }, { "555-01O1", false }, { "", false } };
    for (const auto& [text, enabled] : cases) {
        SCOPED_TRACE(text);
        typed->clear();
        // Real key presses are sent, one per character; the empty case types nothing and checks
        // the field as clear() left it.
        QTest::keyClicks(typed, text);
        EXPECT_EQ(Send()->isEnabled(), enabled);
    }
    QTest::mouseClick(Child<QPushButton>(dialog.get(), "clearButton"), Qt::LeftButton);
    EXPECT_TRUE(typed->text().isEmpty());
}

TEST_F(BroadcastSetupDialogTest, BadDatesKeepTheDialogOpenWithTheFocusOnTheMonth)
{
    Open();
    QTest::keyClicks(Child<QLineEdit>(dialog.get(), "typedNumberEdit"), "5550101");
    auto* endYear = Child<QLineEdit>(dialog.get(), "endYearEdit");
    // A year alone makes the end date partly filled in, which is refused, whereas a wholly empty
    // end is accepted.
    endYear->setText("2030");
    QTest::mouseClick(Send(), Qt::LeftButton);
    EXPECT_THAT(MessageBox::TakeShownTexts(), testing::ElementsAre("Invalid character(s) in date!"));
    EXPECT_TRUE(dialog->isVisible());
    // The focus goes to the month of the refused date, even though the year was the field that was
    // filled in.
    EXPECT_EQ(dialog->focusWidget(), Child<QLineEdit>(dialog.get(), "endMonthEdit"));
    // The end is emptied again so that the start year 2036 is the only thing left to refuse.
    endYear->clear();
    Child<QLineEdit>(dialog.get(), "startYearEdit")->setText("2036");
    QTest::mouseClick(Send(), Qt::LeftButton);
    EXPECT_THAT(MessageBox::TakeShownTexts(), testing::ElementsAre("Invalid start date!"));
    EXPECT_EQ(dialog->focusWidget(), Child<QLineEdit>(dialog.get(), "startMonthEdit"));
    // Neither attempt may have put anything in the queue.
    EXPECT_EQ(g_pBroadcastQueue[0], nullptr);
}

// Neither option is configured here, so each click must leave its box unchecked and show one
// message; the texts are compared in the order of the clicks.
TEST_F(BroadcastSetupDialogTest, CallingCardAndLocalAreaCodesNeedTheirConfiguration)
{
    Open();
    auto* card = Child<QCheckBox>(dialog.get(), "callingCardCheckBox");
    ClickIndicator(card);
    EXPECT_FALSE(card->isChecked());
    auto* local = Child<QCheckBox>(dialog.get(), "localAreaCodesCheckBox");
    ClickIndicator(local);
    EXPECT_FALSE(local->isChecked());
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre("If you want to use the Calling Card option,\nyou should specify information about the "
                             "Calling Card\non the Fax Configuration Dialog.",
            "You must specify at least one local area code in the Long Distance\nconfiguration in order to use this "
            "feature."));
}

TEST_F(BroadcastSetupDialogTest, FilterChoiceFollowsTheCheckBox)
{
    Open();
    auto* filter = Child<QCheckBox>(dialog.get(), "filterCheckBox");
    auto* master = Child<QRadioButton>(dialog.get(), "filterMasterRadio");
    auto* assigned = Child<QRadioButton>(dialog.get(), "filterAssignedRadio");
    EXPECT_TRUE(filter->isChecked());
    EXPECT_TRUE(master->isChecked());
    // Two clicks on the choice that is already selected must not switch it off, which would leave
    // the filter without a choice.
    ClickIndicator(master);
    ClickIndicator(master);
    EXPECT_TRUE(master->isChecked());
    ClickIndicator(assigned);
    EXPECT_TRUE(assigned->isChecked());
    ClickIndicator(filter);
    EXPECT_FALSE(master->isEnabled());
    EXPECT_FALSE(assigned->isEnabled());
    // Switching the filter back on returns to the master list, although the assigned one was
    // chosen before it was switched off.
    ClickIndicator(filter);
    EXPECT_TRUE(master->isChecked());
}

// OpenPorts is not called, so Send finds no open port. The broadcast is still accepted and becomes
// current; the user is only told why it does not start.
TEST_F(BroadcastSetupDialogTest, NoPortOpenQueuesAndShowsThePortSchedulingMessage)
{
    SetIni("Port Scheduling", "WholeWeekends", "0");
    Open();
    QTest::keyClicks(Child<QLineEdit>(dialog.get(), "typedNumberEdit"), "5550101");
    QTest::mouseClick(Send(), Qt::LeftButton);
    const QStringList shown = MessageBox::TakeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Currently there is no fax port open. If you are using port scheduling"));
    // The double space and the trailing space belong to the expected text.
    EXPECT_TRUE(shown[0].endsWith("in order for the  broadcast to start. "));
    EXPECT_NE(g_pCurrentBroadcast.load(), nullptr);
}

TEST_F(BroadcastSetupDialogTest, DefaultTiffCoverPageIsUsedAsItIs)
{
    // The upper-case extension must be recognised as a TIFF cover too.
    const std::string cover = folder + "/cover.TIFF";
    ASSERT_TRUE(imaging::TiffAppendPage(cover, FaxPage(20), imaging::TiffCompression::Group4));
    SetIni("Fax", "Cover Page file", cover);
    Open();
    auto* box = Child<QCheckBox>(dialog.get(), "coverPageCheckBox");
    ClickIndicator(box);
    EXPECT_TRUE(box->isChecked());
    // Switching off and on again checks that the cover can be dropped and chosen anew before
    // sending.
    ClickIndicator(box);
    EXPECT_FALSE(box->isChecked());
    ClickIndicator(box);
    QTest::keyClicks(Child<QLineEdit>(dialog.get(), "typedNumberEdit"), "5550101");
    QTest::mouseClick(Send(), Qt::LeftButton);
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nCoverPages, 1);
    EXPECT_EQ(b->m_bCoverTemplate, 0);
    // One cover page plus the two pages of the document.
    EXPECT_EQ(b->m_FaxParam.totalPages, 3);
    // The cover sent must equal the chosen file byte for byte, so it is not rendered anew as a
    // template would be.
    EXPECT_EQ(ReadFile(b->m_szCoverTif), ReadFile(cover));
}

TEST_F(BroadcastSetupDialogTest, DamagedCoverTemplateLeavesTheCoverPageOff)
{
    const std::string cover = folder + "/damaged.cpg";
    WriteFile(cover, "not a template");
    SetIni("Fax", "Cover Page file", cover);
    Open();
    auto* box = Child<QCheckBox>(dialog.get(), "coverPageCheckBox");
    // The click tries to load the template; as that fails, the box goes back to unchecked. Texts
    // shown on the way are not compared here, and the next SetUp discards them.
    ClickIndicator(box);
    EXPECT_FALSE(box->isChecked());
}

// Uses no fixture, so it switches the message box test mode on and off and empties the captured
// texts itself.
TEST(WebPages, FailureToOpenShowsTheShellText)
{
    MessageBox::SetTestMode(true);
    MessageBox::TakeShownTexts();
    theApp.OpenWebPage("file:///nonexistent/forum.html");
    theApp.OpenWebPage("ftp://example.invalid/help");
    // The missing file gives the first text and the ftp address the second, in the order of the
    // calls.
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre("The specified file was not found.",
            "There is no application associated with the given filename extension."));
    MessageBox::SetTestMode(false);
}
