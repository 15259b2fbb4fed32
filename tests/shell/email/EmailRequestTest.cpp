/*
 * Takes e-mail requests through the whole path: a message is delivered to a real POP3 server,
 * polled, turned into a broadcast and sent over simulated lines. PollOnce does both halves of a
 * poll on the test's thread, while one test uses EmailIntake and its worker. An accepted request
 * shows up in g_pCurrentBroadcast and RunToEnd ticks until that is null again; a refused one shows
 * up in the log. The tests look at the broadcast between these two steps and at the received faxes
 * and leftover files after them. Ports are opened before the polls that should lead to a fax.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QByteArray>
#include <QCoreApplication>

#include "broadcast/BroadcastConfig.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/ProtectedSettings.h"
#include "outside/imaging/TiffFormat.h"
#include "shell/SettingsStore.h"
#include "shell/email/EmailIntake.h"
#include "tests/broadcast/PrepTestSupport.h"
#include "tests/broadcast/SimLineTest.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/FreePort.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// MIME limits an encoded line to 76 characters. The last slice may be shorter, and empty input
// gives an empty string.
std::string Base64Lines(const std::string& bytes)
{
    const QByteArray encoded = QByteArray::fromStdString(bytes).toBase64();
    std::string out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76).toStdString() + "\r\n";
    return out;
}

// The rows of a TIFF page that hold a black pixel: first and last, or -1 for a blank page.
std::pair<int, int> InkedRows(const std::string& path, int pageIndex)
{
    const imaging::PageImage page = imaging::TiffLoadPage(path, pageIndex);
    // Which index means black depends on the palette. With no palette, or with black as its first
    // colour, it is 0; otherwise it is taken to be 1, which holds for two-colour pages only.
    const int black = page.Palette().empty() || page.Palette()[0] == imaging::MakeRgb(0, 0, 0) ? 0 : 1;
    std::pair<int, int> rows { -1, -1 };
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            if (page.PixelIndex(x, y) == black) {
                // The first row is set once, while the last follows each further row with ink. One
                // black pixel settles a row, so the rest of it is skipped.
                rows = { rows.first < 0 ? y : rows.first, y };
                break;
            }
    return rows;
}

class EmailRequestTest : public SimLineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, and TearDown goes the other way round: server and database
        // are gone before the base class clears up.
        SimLineTest::SetUp();
        db = std::make_unique<TestListDatabase>(folder);
        server = std::make_unique<DovecotServer>("fax", "mailbox-pw");
        ASSERT_TRUE(server->Running()) << server->Log();
        settings.account = { "fax", "mailbox-pw", server->Address() };
        settings.emailFolder = folder + "/EMAIL";
        settings.limits.replyMs = 5000;
        WriteIniInt("Methods_Settings", "Fax_Converting", 2);
    }
    void TearDown() override
    {
        server.reset();
        db.reset();
        SimLineTest::TearDown();
    }
    // One poll as the timer runs it: the worker half here, then the user-interface half.
    bool PollOnce() { return FinishEmailPoll(RunEmailPoll(settings, 2)); }
    bool RunToEnd()
    {
        // The end of a broadcast is seen by the global pointer becoming null. A pointer taken from
        // it earlier must not be used after this call.
        return TickUntil([] { return g_pCurrentBroadcast.load() == nullptr; }, 60);
    }
    std::string TiffBytes(int pages)
    {
        // Pages are appended to whatever the file holds, so it is removed after reading. A second
        // call then starts from nothing, and the file does not turn up among those a test examines
        // later. Each page gets a different FaxPage argument: 40, 160, 280 for three pages.
        const std::string path = folder + "/attachment.tif";
        for (int i = 0; i < pages; ++i)
            imaging::TiffAppendPage(path, FaxPage(40 + 120 * i), imaging::TiffCompression::Group4);
        std::string bytes = FileText(path);
        fs::remove(path);
        return bytes;
    }
    // Lists files whose names start with EMAIL and whose direct parent is another folder. Such a
    // file in a subfolder of the given one is listed too.
    std::vector<std::string> FilesOutside(const std::string& inside) const
    {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && e.path().filename().string().rfind("EMAIL", 0) == 0
                && e.path().parent_path() != inside)
                found.push_back(e.path());
        return found;
    }

    std::unique_ptr<TestListDatabase> db;
    std::unique_ptr<DovecotServer> server;
    EmailIntakeSettings settings;
    const std::vector<TestContact> five { { "Ann", "Acme", "555-0101" }, { "Bob", "Bolt", "555-0102" },
        { "Cid", "Cogs", "(555) 0103" }, { "Dee", "Dyes", "555-0104" }, { "Eve", "Eels", "555-0105" } };
};

TEST_F(EmailRequestTest, TextBodyToAFaxListLessItsRemoveListIsSentOverTheLine)
{
    db->AddFaxList("Customers", five);
    // The remove list holds bare digits while the contact is stored as "(555) 0103", so the match
    // has to ignore punctuation. Five contacts less this one leave the four recipients expected
    // below.
    db->AddToMasterRemoveList({ "5550103" });
    server->Deliver("From: Sales <sales@example.com>\r\n"
                    "Subject: Prices [g=customers][master]\r\n"
                    "Content-Type: text/plain; charset=us-ascii\r\n"
                    "Content-Transfer-Encoding: 7bit\r\n\r\n"
                    "New prices for spring.\r\nCall us.\r\n");
    OpenPorts(2);
    ASSERT_TRUE(PollOnce());
    EXPECT_EQ(server->MessageCount(), 0);
    EXPECT_TRUE(LogHas("E-mail request from Sales <sales@example.com>: Prices [g=customers][master]"));
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    // The subject says "customers" and the list is called "Customers". The lookup ignores letter
    // case, and the broadcast carries the name as it is stored.
    EXPECT_EQ(b->m_nRecipients, 4);
    EXPECT_EQ(b->m_strListNames, "Customers");
    EXPECT_EQ(b->m_nDocPages, 1);
    // The broadcast keeps its own pages; the document's file is gone from the e-mail folder.
    EXPECT_EQ(imaging::TiffGetPageCount(b->m_szDocPagesTif), 1);
    EXPECT_TRUE(fs::is_empty(settings.emailFolder));
    // Both lines of the body are drawn below the top margin.
    const std::pair<int, int> text = InkedRows(b->m_szDocPagesTif, 0);
    // A blank page gives -1 for both rows, so this also proves that something was drawn.
    EXPECT_GT(text.first, 0);
    EXPECT_GT(text.second - text.first, 40) << "two lines of 10 points";
    // Queued and saved, as the setup dialog leaves a broadcast.
    const auto saved = ReadBroadcastConfig(b->m_strFolder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->groupNames, "Customers");
    EXPECT_EQ(ReadIniString("Saved Last Broadcasts", "Save", ""), b->m_strFolder);
    ASSERT_TRUE(RunToEnd());
    const std::string received = FileText(folder + "/SimulatedFaxes/received.log");
    // The log has one line for each fax received, so four line breaks stand for the four
    // recipients.
    EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), 4);
    EXPECT_EQ(received.find("5550103"), std::string::npos);
    int faxes = 0;
    for (const auto& e : fs::directory_iterator(folder + "/SimulatedFaxes"))
        if (e.path().extension() == ".tif") {
            ++faxes;
            // The rows were measured on the prepared page before sending. Equal rows on the
            // received page show that the text arrived at the same height and was not cut.
            EXPECT_EQ(InkedRows(e.path(), 0), text) << e.path();
        }
    EXPECT_EQ(faxes, 4);
}

TEST_F(EmailRequestTest, TiffAttachmentToATypedNumberIsSentAsItsPages)
{
    // The list "Nobody" does not exist, but the typed number takes precedence, so the request
    // still goes through with one recipient.
    server->Deliver("From: op@example.com\r\nSubject: [f=555-0100][g=Nobody]\r\nMIME-Version: 1.0\r\n"
                    "Content-Type: multipart/mixed; boundary=\"sep\"\r\n\r\n"
                    "--sep\r\nContent-Type: text/plain\r\n\r\nSee the attached pages.\r\n"
                    "--sep\r\nContent-Type: image/tiff; name=\"../../x.tif\"\r\n"
                    "Content-Disposition: attachment; filename=\"../../x.tif\"\r\n"
                    "Content-Transfer-Encoding: base64\r\n\r\n"
        + Base64Lines(TiffBytes(3)) + "--sep--\r\n");
    OpenPorts(1);
    ASSERT_TRUE(PollOnce());
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nRecipients, 1);
    EXPECT_STREQ(b->m_pRecipients[0].szOriginalNumber, "555-0100");
    // The attachment alone makes up the three pages; the text body is not added as a fourth.
    EXPECT_EQ(b->m_nDocPages, 3);
    // The rendered text stays in the e-mail folder; the sender's file name is never used.
    EXPECT_TRUE(fs::exists(settings.emailFolder + "/EMAIL0.txt"));
    // Despite its ending, this file holds a TIFF page: the message text after rendering.
    EXPECT_EQ(imaging::TiffGetPageCount(settings.emailFolder + "/EMAIL0.txt"), 1);
    EXPECT_FALSE(fs::exists(settings.emailFolder + "/EMAIL1.tif"));
    EXPECT_FALSE(fs::exists(folder + "/x.tif"));
    // Seen from the EMAIL folder, "../../x.tif" leads to the parent of the test folder. The line
    // above covers the case of a single step up.
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "x.tif"));
    EXPECT_THAT(FilesOutside(settings.emailFolder), testing::IsEmpty());
    ASSERT_TRUE(RunToEnd());
    EXPECT_THAT(FileText(folder + "/SimulatedFaxes/received.log"), testing::HasSubstr(",3,0"));
}

TEST_F(EmailRequestTest, RefusedRequestsAreLoggedDeletedAndBuildNothing)
{
    db->AddFaxList("Customers", five);
    // Each message fails at a different stage. The first two fail on their subject, while
    // [g=Nobody] is well formed and fails only when the broadcast is built. The rest have a good
    // list but no usable document: a JPEG in place of a TIFF, a body of white space, text outside
    // the base64 alphabet, and a multipart with an empty boundary.
    const struct {
        const char* message;
        const char* logged;
    } cases[] = {
        { "Subject: hello\r\n\r\nno tags\r\n", "E-mail request refused: the subject names no fax list" },
        { "Subject: [f=555 0100 ext 2]\r\n\r\nx\r\n", "E-mail request refused: the fax number holds characters" },
        { "Subject: [g=Nobody]\r\n\r\ntext\r\n", "Could not broadcast this fax!" },
        { "Subject: [g=Customers]\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n\r\n"
          "/9j/4AAQSkZJRgABAQ==\r\n",
            "E-mail request refused: an image part is not a TIFF file." },
        { "Subject: [g=Customers]\r\nContent-Type: text/plain\r\n\r\n \r\n",
            "E-mail request refused: the message holds no document to fax." },
        { "Subject: [g=Customers]\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n"
          "!!!!\r\n",
            "E-mail request refused: a part decodes to nothing." },
        { "Subject: [g=Customers]\r\nContent-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\n\r\n",
            "E-mail request refused:" },
    };
    OpenPorts(1);
    for (const auto& c : cases) {
        server->Deliver(c.message);
        EXPECT_FALSE(PollOnce()) << c.message;
        // A refused message is deleted too. If it stayed, the next poll would meet it again before
        // the message of the next case.
        EXPECT_EQ(server->MessageCount(), 0) << c.message;
        EXPECT_EQ(g_pCurrentBroadcast.load(), nullptr) << c.message;
        EXPECT_TRUE(LogHas(c.logged)) << c.message << "\n" << testing::PrintToString(LogLines());
    }
    EXPECT_THAT(FilesOutside(settings.emailFolder), testing::IsEmpty());
}

TEST_F(EmailRequestTest, WrongPasswordAndDeadServerAreLoggedAndTheNextPollWorks)
{
    server->Deliver("Subject: [f=5550100]\r\n\r\nhello\r\n");
    OpenPorts(1);
    settings.account.password = "wrong";
    EXPECT_FALSE(PollOnce());
    EXPECT_TRUE(LogHas("E-mail: the mail server refused the user name or password."));
    // The working address is kept so that the last poll can use it again. Neither failed poll
    // takes the message off the server, which is why the third one still finds it.
    const std::string good = settings.account.server;
    settings.account.server = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
    EXPECT_FALSE(PollOnce());
    EXPECT_TRUE(LogHas("E-mail: no connection to the mail server"));
    // The password tried above was the word "wrong" itself, so no log line may contain that word.
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
    settings.account = { "fax", "mailbox-pw", good };
    EXPECT_TRUE(PollOnce());
    EXPECT_NE(g_pCurrentBroadcast.load(), nullptr);
    ASSERT_TRUE(RunToEnd());
}

TEST_F(EmailRequestTest, TheIntakePollsOnItsWorkerWithTheSealedAccount)
{
    ASSERT_TRUE(WriteIniString("Broadcast", "Username", "fax"));
    ASSERT_TRUE(WriteProtectedIniString("Broadcast", "Password", "mailbox-pw"));
    ASSERT_TRUE(WriteIniString("Broadcast", "Mailserver", server->Address()));
    // Only the account is replaced by what the settings hold; the folder and limits from SetUp
    // stay. The comparison shows that the protected value is opened again on reading.
    settings.account = ConfiguredPop3Account();
    EXPECT_EQ(settings.account.password, "mailbox-pw");
    server->Deliver("From: op@example.com\r\nSubject: [f=555-0100]\r\n\r\nFrom the worker.\r\n");
    OpenPorts(1);
    EmailIntake intake(nullptr);
    bool finished = false;
    ASSERT_TRUE(intake.Poll(settings, [&] { finished = true; }));
    // The first poll has not been finished yet, so a second one is turned away instead of being
    // queued.
    EXPECT_FALSE(intake.Poll(settings, nullptr)) << "one poll at a time";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The worker's result reaches this thread through the Qt event queue, so the loop has to
    // process events and not merely wait. The deadline turns a lost callback into a failed test
    // instead of a hang.
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(finished);
    ASSERT_NE(g_pCurrentBroadcast.load(), nullptr);
    ASSERT_TRUE(RunToEnd());
    // Looks through every regular file under the test folder, so a password written in plain text
    // to settings, logs or leftovers would be found.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) {
            EXPECT_EQ(FileText(e.path()).find("mailbox-pw"), std::string::npos) << e.path();
        }
    }
}

TEST_F(EmailRequestTest, HtmlAttachmentIsPrintedIntoPages)
{
    server->Deliver("From: op@example.com\r\nSubject: [f=555-0100]\r\n"
                    "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                    "--b\r\nContent-Type: text/html; name=\"offer.html\"\r\n\r\n"
                    "<html><body><h1>Spring offer</h1><p>Prices go down.</p></body></html>\r\n--b--\r\n");
    OpenPorts(1);
    ASSERT_TRUE(PollOnce()) << testing::PrintToString(LogLines());
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    // The number of pages depends on how the HTML is laid out in print, so only a lower bound is
    // checked.
    EXPECT_GE(b->m_nDocPages, 1);
    // The printed attachment and its print job are gone; the broadcast has its own pages.
    EXPECT_TRUE(fs::is_empty(settings.emailFolder + "/spool"));
    EXPECT_FALSE(fs::exists(settings.emailFolder + "/EMAIL0.htm"));
    ASSERT_TRUE(RunToEnd());
}

TEST_F(EmailRequestTest, CoverPageTagTakesTheDefaultCoverPageFile)
{
    OpenPorts(1);
    server->Deliver("Subject: [f=5550100][cp]\r\n\r\nno cover file set\r\n");
    // A cover page that cannot be opened does not stop the request: the problem is logged and the
    // fax goes out with no cover pages.
    ASSERT_TRUE(PollOnce());
    EXPECT_TRUE(LogHas("Unable to open default cover page file!"));
    ASSERT_NE(g_pCurrentBroadcast.load(), nullptr);
    EXPECT_EQ(g_pCurrentBroadcast.load()->m_nCoverPages, 0);
    // The first broadcast has to end here, so that the pointer read after the second poll belongs
    // to the second request.
    ASSERT_TRUE(RunToEnd());

    const std::string cover = folder + "/cover.TIF";
    ASSERT_TRUE(imaging::TiffAppendPage(cover, FaxPage(40), imaging::TiffCompression::Group4));
    ASSERT_TRUE(WriteIniString("Fax", "Cover Page file", cover));
    server->Deliver("Subject: [f=5550100][cp]\r\n\r\nwith cover\r\n");
    ASSERT_TRUE(PollOnce());
    CBroadcast* b = g_pCurrentBroadcast.load();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_nCoverPages, 1);
    EXPECT_EQ(b->m_bCoverTemplate, 0);
    // One cover page and one page of body text make two. The cover is a plain TIFF and not a
    // template, so its copy matches the file byte for byte.
    EXPECT_EQ(b->m_FaxParam.totalPages, 2);
    EXPECT_EQ(FileText(b->m_szCoverTif), FileText(cover));
    ASSERT_TRUE(RunToEnd());
}

TEST_F(EmailRequestTest, NothingIsFetchedWhileSlotZeroIsEmpty)
{
    server->Deliver("Subject: [f=5550100]\r\n\r\nhello\r\n");
    EmailIntake intake(nullptr);
    // No ports are opened in this test, so Poll returns false at once. The message has to stay on
    // the server, since fetching would also delete it.
    EXPECT_FALSE(intake.Poll(settings, nullptr));
    EXPECT_EQ(server->MessageCount(), 1);
}

} // namespace
