/*
 * Runs PrepareRecipients against a list database in the test's folder and checks what comes out:
 * the CBroadcast, the messages shown, the contacts' send counts and the files on disk. The
 * fixture's ListInput gives a default request that a test then alters, and Prepare leaves the
 * result in the global g_pSetupBroadcast, or null on failure. Tests that go on to the simulated
 * line open ports, call RefreshPorts, then Queue, which hands the broadcast over and clears the
 * global, and RunToEnd, which ticks until no broadcast is current. Paths needed afterwards are
 * copied out before the run.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "broadcast/BroadcastPreparation.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/DialString.h"
#include "broadcast/FaxFormat.h"
#include "broadcast/ProtectedSettings.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "shell/SettingsStore.h"
#include "tests/broadcast/PrepTestSupport.h"
#include "tests/broadcast/SimLineTest.h"
#include "tests/support/FaxPageTable.h"
#include "tests/support/SmallFileSystem.h"

namespace {

// Splits at '\n', strips one trailing '\r' and drops blank lines, so "a\r\n\r\nb\r\n" gives a and
// b, and size() is the number of records.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != "\r")
            lines.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// Every file under the folder whose bytes hold the text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        // Read whole and in binary, so page files are searched like the logs and a match may cross
        // a line end.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.find(text) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

class PreparationTest : public SimLineTest {
protected:
    void SetUp() override
    {
        // The base goes up first and comes down last, because the database lives inside its
        // folder.
        SimLineTest::SetUp();
        db = std::make_unique<TestListDatabase>(folder);
        pages[0] = FaxPage(50);
        pages[1] = FaxPage(300);
    }
    void TearDown() override
    {
        db.reset();
        // A broadcast that was prepared but not queued still belongs to the fixture. After Queue()
        // the pointer is null and the delete does nothing.
        delete g_pSetupBroadcast;
        g_pSetupBroadcast = nullptr;
        SimLineTest::TearDown();
    }
    // A two-page document whose first page is the one in memory.
    DocumentPages Document()
    {
        DocumentPages doc;
        doc.pages = 2;
        doc.currentPage = 0;
        doc.path = folder + "/document.tif";
        doc.current = &pages[0];
        // Both `current` and the loader refer to the fixture's `pages`, so the document must not
        // outlive the test.
        doc.loadPage = [this](int p) { return pages[p].Copy(); };
        return doc;
    }
    // A request that succeeds as it stands when a valid list is given: master remove list filter,
    // fine mode, start now, one two-page document and no cover. An empty `lists` suits tests that
    // set typedNumber instead.
    PreparationInput ListInput(std::vector<int> lists)
    {
        PreparationInput in;
        in.faxLists = db->faxLists;
        in.assignList = db->assignList;
        in.listEntries = 3;
        in.selectedLists = std::move(lists);
        in.filter = RemoveFilter::Master;
        in.start = clock.now;
        in.pages.faxFormat = kFaxFormatFine;
        in.documents.push_back(Document());
        return in;
    }
    int Prepare(const PreparationInput& in)
    {
        // The pointer is overwritten without a delete, so call Prepare again only after a failed
        // result or after Queue().
        g_pSetupBroadcast = new CBroadcast;
        const int result = PrepareRecipients(*g_pSetupBroadcast, in, ui);
        if (!result) {
            delete g_pSetupBroadcast;
            g_pSetupBroadcast = nullptr;
        }
        return result;
    }
    CBroadcast* Queue()
    {
        // Ownership passes to the queue here. The global is cleared so that TearDown does not
        // delete a broadcast that the queue still holds.
        CBroadcast* b = g_pSetupBroadcast;
        EXPECT_TRUE(EnqueueBroadcast(b));
        theApp.SaveBroadcastEntry(b);
        g_pSetupBroadcast = nullptr;
        MakeFirstQueuedCurrent();
        return b;
    }
    bool RunToEnd()
    {
        // The current broadcast turning null marks the end, so this must follow Queue(); before it
        // the condition could already be true and nothing would have run.
        return TickUntil([] { return g_pCurrentBroadcast.load() == nullptr; }, 60);
    }

    std::unique_ptr<TestListDatabase> db;
    imaging::PageImage pages[2];
    RecordingPrepUi ui;
    // AddFaxList starts each contact with 2 faxes sent and the last date 01012020; the tests
    // compare against these values. Cid's number has other punctuation on purpose, to exercise
    // matching by digits.
    const std::vector<TestContact> five { { "Ann", "Acme", "555-0101" }, { "Bob", "Bolt", "555-0102" },
        { "Cid", "Cogs", "(555) 0103" }, { "Dee", "Dyes", "555-0104" }, { "Eve", "Eels", "555-0105" } };
};

} // namespace

TEST_F(PreparationTest, ListBroadcastLeavesOutTheMasterRemoveListAndRunsOnTwoPorts)
{
    const int list = db->AddFaxList("Customers", five);
    db->AddFaxList("Other", { { "Zed", "Zinc", "555-0999" } });
    db->AddToMasterRemoveList({ "5550103" }); // Cid, written differently
    ASSERT_EQ(Prepare(ListInput({ list })), 1);
    CBroadcast* b = g_pSetupBroadcast;
    // Five contacts less Cid, whose "(555) 0103" matches the stored "5550103" once punctuation is
    // ignored.
    ASSERT_EQ(b->m_nRecipients, 4);
    EXPECT_EQ(b->m_strListNames, "Customers");
    EXPECT_EQ(b->m_nDocPages, 2);
    EXPECT_EQ(b->m_FaxParam.totalPages, 2);
    // 1200 goes with two pages; a one-page broadcast gets 600 in SavedBroadcastsTest.
    EXPECT_EQ(b->m_nMaxSendTime, 1200);
    EXPECT_EQ(b->m_nImageType, kImageG3OneDim);
    EXPECT_EQ(imaging::TiffGetPageCount(b->m_szDocPagesTif), 2);
    // The resolution is packed as vertical dpi in the high 16 bits and horizontal in the low 16.
    // Index 1 is the second page, the one that had to come through loadPage.
    EXPECT_EQ(imaging::TiffGetResolution(b->m_szDocPagesTif, 1), (196u << 16) | 204u);
    EXPECT_THAT(ui.shown, testing::ElementsAre("I: Preparing the fax list for sending, may take a few minutes."));
    EXPECT_THAT(ui.status, testing::ElementsAre("Processing: Customers"));
    EXPECT_GE(ui.processed, 5); // the window is kept alive while the list is read
    // Progress counts the contacts read, not those kept: Cid is a step too.
    EXPECT_EQ(ui.steps, 5);
    // Fax-number order with a filter on; the original number kept beside the one dialled.
    EXPECT_STREQ(b->m_pRecipients[0].szName, "Ann");
    // Eve is the fifth contact but has index 3, because Cid leaves no gap in the array.
    EXPECT_STREQ(b->m_pRecipients[3].szName, "Eve");
    EXPECT_STREQ(b->m_pRecipients[3].szCity, "City of Eve");
    EXPECT_STREQ(b->m_pRecipients[3].szOriginalNumber, "555-0105");
    // The temporary phone book is gone.
    for (const auto& e : std::filesystem::directory_iterator(folder + "/Broadcasts"))
        EXPECT_EQ(e.path().filename().string().rfind("cl_", 0), std::string::npos) << e.path();

    const std::string today = TodayStored();
    for (int r = 1; r <= 5; ++r) {
        const ContactRecord c = db->Contact("Customers", r);
        SCOPED_TRACE(c.name);
        // Cid is record 3. The others go from 2 to 3 already here, before any port has dialled: a
        // contact is counted when it is prepared, not when its fax is sent.
        const bool removed = r == 3;
        EXPECT_EQ(int(c.faxesSent), removed ? 2 : 3);
        EXPECT_EQ(std::string(c.lastDateSent), removed ? "01012020" : today);
    }
    // A list that was not selected keeps its counts.
    EXPECT_EQ(int(db->Contact("Other", 1).faxesSent), 2);

    const std::vector<std::string> original = Lines(ReadFile(b->m_strOriginalLog));
    ASSERT_EQ(original.size(), 4u);
    // Fourteen quoted fields: the thirteenth holds the attempts left and the last the original
    // number. Reloading a saved broadcast depends on this layout.
    EXPECT_EQ(
        original[0], R"("Ann","Acme","555-0101","","","","","","","City of Ann","","Waiting to send","4","555-0101")");

    // Copied now, because the broadcast belongs to the queue after Queue() and must not be read
    // once the run has ended.
    const std::string successLog = b->m_strSuccessLog, broadcastLog = b->m_strLogFile;
    // The ports must be open before RefreshPorts, and the broadcast is queued only when it has
    // them.
    OpenPorts(2);
    b->RefreshPorts();
    Queue();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(ReadFile(broadcastLog), ""); // every recipient reached
    const std::vector<std::string> success = Lines(ReadFile(successLog));
    EXPECT_EQ(success.size(), 4u);
    const std::vector<std::string> received = Lines(ReadFile(folder + "/SimulatedFaxes/received.log"));
    ASSERT_EQ(received.size(), 4u);
    for (const std::string& line : received)
        EXPECT_THAT(line, testing::EndsWith(",2,0")) << "two pages, sent";
}

TEST_F(PreparationTest, AssignedRemoveListFiltersEachListByItsOwn)
{
    db->AddRemoveList("Opted out", { "555-0102" });
    const int first = db->AddFaxList("First", five, "Opted out");
    // Second gets AddFaxList's default assignment, MASTERREMOVELIST, which holds Ann's number but
    // not Bob's. So Bob stays here although First drops him, and Ann stays in First although the
    // master list names her.
    const int second = db->AddFaxList("Second", { { "Bob", "Bolt", "555-0102" } });
    db->AddToMasterRemoveList({ "555-0101" }); // not used by the assigned filter
    PreparationInput in = ListInput({ first, second });
    in.filter = RemoveFilter::Assigned;
    ASSERT_EQ(Prepare(in), 1);
    EXPECT_EQ(g_pSetupBroadcast->m_nRecipients, 5); // 4 of First, Bob of Second
    EXPECT_EQ(g_pSetupBroadcast->m_strListNames, "First, Second");
    // The same number is counted per list: Bob's record in First keeps 2 while his record in
    // Second goes to 3.
    EXPECT_EQ(int(db->Contact("First", 2).faxesSent), 2);
    EXPECT_EQ(int(db->Contact("Second", 1).faxesSent), 3);
}

TEST_F(PreparationTest, EmptyListsAskBeforeGoingOn)
{
    const int list = db->AddFaxList("Empty", {});
    // Answers are used up from the front, one for each question; with none left the recorder says
    // no.
    ui.answers = { false };
    EXPECT_EQ(Prepare(ListInput({ list })), 0);
    EXPECT_EQ(ui.shown.back(), "Q: At least one of the selected lists is empty!\nDo you want to continue?");
    ui.answers = { true };
    ASSERT_EQ(Prepare(ListInput({ list })), 1);
    // Going on after the question is a success even when it leaves nobody to send to.
    EXPECT_EQ(g_pSetupBroadcast->m_nRecipients, 0);
}

TEST_F(PreparationTest, NoListChosenAndMissingMasterRemoveList)
{
    db->AddFaxList("Customers", five);
    // Nothing selected and no typed number ends with an information message rather than an error.
    EXPECT_EQ(Prepare(ListInput({})), 0);
    EXPECT_EQ(ui.shown.back(), "I: No Fax List was selected!");
    // Only the remove list file goes; the catalogues stay open, so the failure comes from opening
    // the filter.
    std::filesystem::remove(db->folder + "MASTERREMOVELIST.dbf");
    EXPECT_EQ(Prepare(ListInput({ 1 })), 0);
    EXPECT_EQ(ui.shown.back(), "E: Error opening the MASTER REMOVE LIST database.");
    // The filter is opened before any contact is counted, so a failure there leaves the list as it
    // was.
    EXPECT_EQ(int(db->Contact("Customers", 1).faxesSent), 2);
}

TEST_F(PreparationTest, TypedNumberTakesTheCoverPageFieldsAndIgnoresTheLists)
{
    const int list = db->AddFaxList("Customers", five);
    SetIni("CoverPage", "To Name", "Typed Person");
    // Fourteen digits, longer than the recipient's zip field takes: "123456789" is what remains
    // below.
    SetIni("CoverPage", "To Zip", "12345678901234");
    PreparationInput in = ListInput({ list });
    // Spaces and '#' are kept in szOriginalNumber exactly as typed.
    in.typedNumber = "555 0199 #";
    in.coverPage = true;
    // The upper-case extension must still be taken for a finished image, not a template:
    // m_bCoverTemplate stays 0 and the file is copied byte for byte.
    in.coverFile = folder + "/cover.TIFF";
    imaging::PageImage cover = FaxPage(10);
    ASSERT_TRUE(imaging::TiffAppendPage(in.coverFile, cover, imaging::TiffCompression::Group4));
    ASSERT_EQ(Prepare(in), 1);
    CBroadcast* b = g_pSetupBroadcast;
    ASSERT_EQ(b->m_nRecipients, 1);
    EXPECT_STREQ(b->m_pRecipients[0].szName, "Typed Person");
    EXPECT_STREQ(b->m_pRecipients[0].szZip, "123456789");
    EXPECT_STREQ(b->m_pRecipients[0].szOriginalNumber, "555 0199 #");
    EXPECT_EQ(b->m_nCoverPages, 1);
    EXPECT_EQ(b->m_bCoverTemplate, 0);
    EXPECT_EQ(ReadFile(b->m_szCoverTif), ReadFile(in.coverFile));
    // One cover page plus two document pages.
    EXPECT_EQ(b->m_FaxParam.totalPages, 3);
    // The selected list gives way to the typed number, so its contact is not counted.
    EXPECT_EQ(int(db->Contact("Customers", 1).faxesSent), 2);
}

TEST_F(PreparationTest, CallingCardReachesTheLineAndNoFileHoldsIt)
{
    SetIni("Fax", "Dialing_acces_nums", "9");
    SetIni("Fax", "Dialing_card_access_number", "1800");
    SetIni("Fax", "Dialing_Inicialized", "1");
    ASSERT_TRUE(WriteProtectedIniString("Fax", "Dialing_card_number", "4321-8765-0987"));
    ASSERT_TRUE(WriteProtectedIniString("Fax", "Dialing_pin_number", "2468"));
    // The hook is global. The earlier value goes back after the run so that DialStringFor does not
    // stay set for later tests.
    const auto saved = g_personalisation;
    g_personalisation.dialString = DialStringFor;
    // Dialled without the card the call would be busy: a sent fax proves the card was dialled.
    SetOutcome("Busy", "95550177");
    PreparationInput in = ListInput({});
    in.typedNumber = "555-0177";
    in.useCallingCard = true;
    // A list is selected as well, to show that the typed number wins with a calling card too: one
    // fax goes out below.
    const int list = db->AddFaxList("Customers", { { "Ann", "Acme", "555-0101" } });
    in.selectedLists = { list };
    ASSERT_EQ(Prepare(in), 1);
    CBroadcast* b = g_pSetupBroadcast;
    // The recipient holds the outside access digit and the number, but no card digits. These may
    // only appear in what is dialled, since the recipient's number is written to the logs.
    EXPECT_STREQ(b->m_pRecipients[0].szFaxNumber, "9555-0177");
    const std::string successLog = b->m_strSuccessLog;
    OpenPorts(1);
    b->RefreshPorts();
    Queue();
    ASSERT_TRUE(RunToEnd());
    g_personalisation = saved;
    EXPECT_EQ(Lines(ReadFile(successLog)).size(), 1u);
    EXPECT_THAT(Lines(ReadFile(folder + "/SimulatedFaxes/received.log")),
        testing::ElementsAre(testing::HasSubstr("\"9555-0177\"")));
    // The card number is searched for without its hyphens and, next, by its leading part as
    // entered, since either form in a log or settings file would give it away.
    EXPECT_THAT(FilesHolding(folder, "432187650987"), testing::IsEmpty());
    EXPECT_THAT(FilesHolding(folder, "4321-8765"), testing::IsEmpty());
    EXPECT_THAT(FilesHolding(folder, "2468"), testing::IsEmpty());
    EXPECT_EQ(ReadIniInt("Fax", "Use_Calling_Card", 0), 1);
}

TEST_F(PreparationTest, DialStringThatWouldNotFitIsRefused)
{
    // Counting digits alone, the typed number needs 45 + 15 + 4 = 64 and Ann's 45 + 7 + 4 = 56.
    // The first must be refused and the second must fit.
    SetIni("Fax", "Dialing_card_access_number", std::string(45, '8'));
    ASSERT_TRUE(WriteProtectedIniString("Fax", "Dialing_pin_number", "1234"));
    PreparationInput in = ListInput({});
    in.typedNumber = "555-0123-4567-8901";
    in.useCallingCard = true;
    EXPECT_EQ(Prepare(in), 0);
    EXPECT_THAT(ui.shown.back(), testing::HasSubstr("too long"));
    // In a list only the contact that does not fit is left out (and keeps its count).
    const int list = db->AddFaxList("Long", { { "Ann", "Acme", "555-0101" }, { "Bob", "Bolt", "555-0123-4567-8901" } });
    // A typed number takes precedence over lists, so it has to be cleared for the list to be read.
    in.typedNumber.clear();
    in.selectedLists = { list };
    ASSERT_EQ(Prepare(in), 1);
    EXPECT_EQ(g_pSetupBroadcast->m_nRecipients, 1);
    EXPECT_EQ(int(db->Contact("Long", 2).faxesSent), 2);
}

TEST_F(PreparationTest, PageThatCannotBeRenderedStopsWithoutALeftOverFolder)
{
    PreparationInput in = ListInput({});
    in.typedNumber = "5550100";
    // The first page is already in memory, so the loader's empty image is met at the second, which
    // the message counts from 1 as "page 2".
    in.documents[0].loadPage = [](int) { return imaging::PageImage(); };
    EXPECT_EQ(Prepare(in), 0);
    EXPECT_THAT(ui.shown.back(), testing::HasSubstr("page 2"));
    std::vector<std::string> left;
    // The first page was good, so the folder had been started; a failed preparation has to take it
    // away again.
    for (const auto& e : std::filesystem::directory_iterator(folder + "/Broadcasts"))
        left.push_back(e.path().string());
    EXPECT_THAT(left, testing::IsEmpty());
}

// Every page reaches the receiver at its physical size, in both modes: the page files the
// preparation writes and what the simulated line's receiver prints from them.
TEST_F(PreparationTest, PagesKeepTheirTrueSizeInBothModesAndOnTheLine)
{
    const std::vector<SourcePage> table = SourcePageTable();
    OpenPorts(1);
    for (int format : { kFaxFormatStandard, kFaxFormatFine }) {
        SCOPED_TRACE(format == kFaxFormatFine ? "fine" : "standard");
        PreparationInput in = ListInput({});
        in.typedNumber = "5550100";
        in.pages.faxFormat = format;
        // The default document is replaced by a one-page document for each source page. With the
        // page in `current`, no loadPage is needed. The pointers go into `table`, which outlives
        // the loop.
        in.documents.clear();
        for (const SourcePage& source : table) {
            DocumentPages doc;
            doc.pages = 1;
            doc.path = folder + "/" + source.name + ".tif";
            doc.current = &source.page;
            in.documents.push_back(doc);
        }
        ASSERT_EQ(Prepare(in), 1);
        CBroadcast* b = g_pSetupBroadcast;
        const std::string docPages = b->m_szDocPagesTif;
        const std::string report = TiffInfoReport(docPages);
        // "rror" finds both "Error" and "error" in the report.
        EXPECT_EQ(report.find("rror"), std::string::npos) << report;
        // Standard mode has half the rows of fine: an 11-inch page is 1078 rows at 98 dpi and 2156
        // at 196. Only the stored resolution tells a reader that both are the same height.
        EXPECT_NE(report.find(format == kFaxFormatFine ? "Resolution: 204, 196 pixels/inch"
                                                       : "Resolution: 204, 98 pixels/inch"),
            std::string::npos)
            << report;
        // All documents go into one file, in table order, so page i can be compared with table[i].
        ASSERT_EQ(imaging::TiffGetPageCount(docPages), int(table.size()));
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_TRUE(IsTrueSizeFaxPage(imaging::TiffLoadPage(docPages, int(i)), table[i].heightInches))
                << table[i].name;

        b->RefreshPorts();
        Queue();
        ASSERT_TRUE(RunToEnd());
        std::vector<std::string> received;
        // received.log is in the same folder, hence the test for the extension.
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/SimulatedFaxes"))
            if (entry.path().extension() == ".tif")
                received.push_back(entry.path().string());
        ASSERT_EQ(received.size(), 1u);
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_TRUE(IsTrueSizeFaxPage(imaging::TiffLoadPage(received[0], int(i)), table[i].heightInches))
                << table[i].name;
        // Without this the second mode would find two received files.
        std::filesystem::remove(received[0]);
    }
}

// Colour broadcasts: pages go as 1728-dot JPEG pages at 200 x 200 dpi at their physical size;
// a JPEG file already in that form goes as a byte copy.
TEST_F(PreparationTest, ColourPagesAreResampledAndAJpegInFormIsCopied)
{
    // A4 at 300 dpi, about 8.27 by 11.69 inches. At 200 dpi the height becomes about 2339 rows,
    // and the check below allows 1 percent.
    imaging::PageImage a4 = imaging::PageImage::Create(2480, 3508, 24);
    a4.SetDpi(300, 300);
    imaging::PageImage inForm = imaging::PageImage::Create(1728, 2200, 24);
    inForm.SetDpi(200, 200);
    const std::string jpeg = folder + "/in-form.jpg";
    // JPEG is lossy, so encoding the page again would be expected to change its bytes; the equal
    // files at the end point to a copy.
    ASSERT_TRUE(imaging::SaveJpeg(jpeg, inForm, 80));
    imaging::PageImage fromFile = imaging::LoadImagePage(jpeg);
    PreparationInput in = ListInput({});
    in.typedNumber = "5550100";
    in.pages.faxFormat = kFaxFormatColour;
    in.documents.clear();
    for (const imaging::PageImage* page : { &a4, &fromFile }) {
        DocumentPages doc;
        doc.pages = 1;
        // Only the second document's path names a file that exists. The A4 page is taken from
        // memory, while the JPEG is copied from its path.
        doc.path = page == &fromFile ? jpeg : folder + "/a4.tif";
        doc.current = page;
        in.documents.push_back(doc);
    }
    ASSERT_EQ(Prepare(in), 1);
    const imaging::PageImage first = imaging::LoadImagePage(ColourPagePath(g_pSetupBroadcast->m_strFolder, 1));
    EXPECT_EQ(first.Width(), 1728);
    EXPECT_EQ(first.XDpi(), 200);
    EXPECT_EQ(first.YDpi(), 200);
    EXPECT_NEAR(first.Height() / 200.0, 3508 / 300.0, 0.01 * 3508 / 300.0);
    EXPECT_EQ(ReadFile(ColourPagePath(g_pSetupBroadcast->m_strFolder, 2)), ReadFile(jpeg));
}

TEST_F(PreparationTest, FullDiskStopsThePreparationWithAMessage)
{
    std::vector<TestContact> many;
    // The numbers rise with i and have equal length, so fax-number order is also record order.
    // That makes record 2000 the last one read, well past the point of failure.
    for (int i = 0; i < 2000; ++i)
        many.push_back({ "Person " + std::to_string(i), "Acme", "555-" + std::to_string(10000 + i) });
    // The list is built in the Database folder before the small disk is mounted, so only the phone
    // book runs out of room: 196608 bytes for 2000 contacts is under 99 bytes each.
    const int list = db->AddFaxList("Many", many);
    // The temporary phone book lives in the broadcasts folder: there is room for a few hundred.
    SmallFileSystem disk(folder + "/Broadcasts", 192 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    EXPECT_EQ(Prepare(ListInput({ list })), 0);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_THAT(ui.shown.back(),
        testing::AllOf(
            testing::StartsWith("E: Could not create 'cl_"), testing::EndsWith("' faxlist!\nThe disk is full.")));
    // Contacts past the failure are untouched; nothing is left in the broadcasts folder.
    EXPECT_EQ(int(db->Contact("Many", 2000).faxesSent), 2);
    // The partly written phone book has to be removed as well, or it would go on filling the disk.
    EXPECT_TRUE(std::filesystem::is_empty(disk.Folder()));
}
