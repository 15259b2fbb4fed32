// Whole imports into real list tables, with the operator's answers scripted.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "import/ListImporter.h"
#include "lists/ListExport.h"
#include "lists/ListFailure.h"
#include "lists/ListFiles.h"
#include "lists/StarterDatabase.h"
#include "outside/listdb/ListDatabase.h"
#include "shell/CBroadcastApp.h"
#include "tests/import/ScriptedImportUi.h"
#include "tests/outside/listdb/DbfTools.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/TestFiles.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

// Runs the importers from file to finished list and then reads the tables, the catalogue and
// IMPORT.LOG back from disk. Each test gets a fresh starter database and data folder, which the
// fixture hands to the importers through globals, so tests cannot share a process at the same
// time. ScriptedImportUi supplies file, list names, wizard settings and answers, and records the
// questions, messages and statistics to compare. Failures reported through the list failure
// handler are counted here, and the fixture expects none at the end of each test.
std::atomic<int> g_failures { 0 };
void CountFailure()
{
    ++g_failures;
}

class ImportFlows : public testing::Test {
protected:
    // The database folder keeps its trailing separator, since file names are appended to it
    // directly, while the data folder loses it and paths under it add their own.
    void SetUp() override
    {
        folder = FreshFolder("database");
        dataFolder = FreshFolder("data");
        dataFolder.pop_back();
        theApp.m_szDatabaseFolder = folder;
        g_szDataFolder = dataFolder;
        ASSERT_EQ(WriteStarterDatabase(folder), 0);
        g_failures = 0;
        SetListFailureHandler(CountFailure);
    }
    void TearDown() override
    {
        // The handler is taken away first, so that it cannot outlive the test, and then the count
        // is checked.
        SetListFailureHandler(nullptr);
        EXPECT_EQ(g_failures, 0);
    }

    std::string File(const std::string& name, const std::string& bytes)
    {
        std::string path = dataFolder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Adds the name behind those already queued, so a test can put a name that will be refused in
    // front of it.
    void ImportFaxList(const std::string& path, const std::string& target)
    {
        ui.file = path;
        ui.targets.push_back(target);
        CFaxListImporter(ui).ImportFile();
    }

    // The live contacts of a fax list as "number|name".
    std::vector<std::string> Contacts(const std::string& list)
    {
        std::vector<std::string> out;
        for (const ContactRecord& record : PhoneBookContacts(folder + list))
            out.push_back(std::string(record.faxNumber) + "|" + record.name);
        return out;
    }

    // The count the fax-list catalogue holds for a list, or -1 when it has no row.
    int CatalogueCount(const std::string& list)
    {
        // Reads the table file from disk with a separate reader, so the count does not come from
        // the code under test. Values arrive as text, hence the stoi.
        for (const DumpedRecord& row : ReadWithDbfread(folder + kFaxListsFile))
            if (row.at("LISTNAME") == list)
                return std::stoi(row.at("NUMREC"));
        return -1;
    }

    std::string ImportLog() { return FileText(dataFolder + "/IMPORT.LOG"); }

    std::string folder;
    std::string dataFolder;
    ScriptedImportUi ui;
};

TEST_F(ImportFlows, HeaderFileIntoANewListThenAgainAddsNothing)
{
    std::string file = File("clients.csv", "FAX_NUMBER,NAME\r\n555-1234,Joe\r\n555 9876,Ann\r\nabc,Bad\r\n");
    ImportFaxList(file, "Clients");

    // The empty record is the one after the final line end, and the invalid number is "abc", whose
    // whole line goes to the log.
    EXPECT_THAT(ui.statistics,
        ElementsAre("Empty records: 1\nMissing fields: 0\nTruncated fields: 0             \nInvalid fax numbers: 1\n"));
    EXPECT_THAT(ui.messages, testing::IsEmpty());
    // The space in "555 9876" is dropped while the hyphen in "555-1234" is kept.
    EXPECT_THAT(Contacts("Clients"), ElementsAre("555-1234|Joe", "5559876|Ann"));
    EXPECT_EQ(CatalogueCount("Clients"), 2);
    EXPECT_EQ(ImportLog(), "abc,Bad\n");
    auto assignments = DumpWithDbfdump(folder + kAssignListFile);
    ASSERT_EQ(assignments.size(), 1u);
    EXPECT_EQ(assignments[0].at("FAXLIST"), "Clients");
    EXPECT_EQ(assignments[0].at("RMVLIST"), "MASTERREMOVELIST");
    // An outside reader sees the same contacts.
    auto rows = DumpWithDbfdump(folder + "Clients.PHB");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at("FAX_NUMBER"), "5559876");

    ui.statistics.clear();
    ImportFaxList(file, "Clients");
    EXPECT_THAT(ui.questions, ElementsAre("Do you want to add records\nto the existing phonebook?"));
    // Both numbers are already in the list, so the second run skips them without a message and the
    // count must not grow.
    EXPECT_EQ(CatalogueCount("Clients"), 2);
    EXPECT_THAT(Contacts("Clients"), testing::SizeIs(2));
    EXPECT_THAT(ui.messages, testing::IsEmpty());
}

TEST_F(ImportFlows, PlainListTakesTheFirstColumnOfEveryLine)
{
    ImportFaxList(File("numbers.txt", "5551234\n5551235,John\n"), "Numbers");
    // The first line is a bare number, so the file is taken as a plain list and "John" on the
    // second line is ignored.
    EXPECT_THAT(Contacts("Numbers"), ElementsAre("5551234|", "5551235|"));
    EXPECT_THAT(ui.statistics[0], testing::StartsWith("Empty records: 1\n"));
}

TEST_F(ImportFlows, WizardJoinsColumnsWithMergeStrings)
{
    ui.wizard = [](ImportSheet& sheet) {
        // Columns count from 1 and 0 means none, so the number comes from column 3 and the name
        // from columns 1 and 2.
        sheet.pages[0].positions = { 3, 0, 0, 0 };
        sheet.pages[0].stored = true;
        FieldMapping& name = sheet.pages[2];
        name.positions = { 1, 2, 0, 0 };
        // Merge string 1 stands between the first and second column: "Joe", a space and "Doe" make
        // "Joe Doe".
        name.merge[1] = " ";
        name.stored = true;
        return WizardResult::Finish;
    };
    ImportFaxList(File("people.txt", "Joe,Doe,555-0001\nAnn,Lee,555 0002\nX,Y,none\n"), "People");
    EXPECT_THAT(ui.wizardFirstRecord, ElementsAre("Joe", "Doe", "555-0001"));
    EXPECT_THAT(Contacts("People"), ElementsAre("555-0001|Joe Doe", "5550002|Ann Lee"));
    EXPECT_EQ(ImportLog(), "X,Y,none\n");
}

TEST_F(ImportFlows, DefaultSettingsReadTheExportColumnOrder)
{
    ImportFaxList(File("export.txt", "5550001,Joe,Acme\n\n5550002,Ann\n"), "Defaults");
    EXPECT_THAT(Contacts("Defaults"), ElementsAre("5550001|Joe", "5550002|Ann"));
    // Two empty records (the blank line and the end), and the missing columns of both lines.
    EXPECT_THAT(ui.statistics[0], testing::StartsWith("Empty records: 2\nMissing fields: 23\n"));
}

TEST_F(ImportFlows, WizardCancelRemovesTheNewListOnly)
{
    ui.wizard = [](ImportSheet&) { return WizardResult::Cancel; };
    std::string file = File("people.txt", "Joe,555-0001\n");
    ImportFaxList(file, "Fresh");
    // The list was made before the wizard was shown, so cancelling has to undo all of it: the
    // table, its index, the catalogue row and the assignment to a remove list.
    EXPECT_FALSE(fs::exists(folder + "Fresh.PHB"));
    EXPECT_FALSE(fs::exists(folder + "Fresh_P.MDX"));
    EXPECT_EQ(CatalogueCount("Fresh"), -1);
    EXPECT_THAT(ReadWithDbfread(folder + kAssignListFile), testing::IsEmpty());
    EXPECT_THAT(ui.statistics, testing::IsEmpty());

    // Now the same cancel on a list that existed before the import, filled here with one contact
    // that must survive.
    ui.wizard = [](ImportSheet&) { return WizardResult::UseDefaults; };
    ImportFaxList(File("first.csv", "5550001,Joe\n"), "Kept");
    ui.wizard = [](ImportSheet&) { return WizardResult::Cancel; };
    ImportFaxList(file, "Kept");
    EXPECT_THAT(Contacts("Kept"), ElementsAre("5550001|Joe"));
    EXPECT_EQ(CatalogueCount("Kept"), 1);
}

TEST_F(ImportFlows, InvalidNumberQuestionStopsOrEditsTheRecord)
{
    ui.wizard = [](ImportSheet& sheet) {
        sheet.stopOnInvalid = true;
        return WizardResult::UseDefaults;
    };
    std::string file = File("mixed.csv", "5550001,Joe\nbad,Ann\n5550003,Bob\n");
    // Answering No ends the run at the second line, so Bob on the third is not imported, while
    // Joe, stored before the question, stays and is counted.
    ui.answers = { ImportAnswer::No };
    ImportFaxList(file, "Stopped");
    EXPECT_THAT(ui.questions, ElementsAre("The fax number is not correct.\nWould you like to continue?"));
    EXPECT_THAT(ui.statistics[0], testing::EndsWith("\nImport process terminated by user.             "));
    EXPECT_THAT(Contacts("Stopped"), ElementsAre("5550001|Joe"));
    EXPECT_EQ(CatalogueCount("Stopped"), 1);

    // A new script also drops the recorded questions and statistics of the first run.
    ui = ScriptedImportUi {};
    ui.wizard = [](ImportSheet& sheet) {
        sheet.stopOnInvalid = true;
        return WizardResult::UseDefaults;
    };
    // The record arrives already filled from the line, so the operator corrects just the number.
    // The new number is cleaned like one from the file: "555 0002" is stored as 5550002.
    ui.editContact = [](ContactRecord& record) {
        EXPECT_STREQ(record.name, "Ann");
        Put(record.faxNumber, "555 0002");
        return true;
    };
    ImportFaxList(file, "Edited");
    EXPECT_THAT(Contacts("Edited"), ElementsAre("5550001|Joe", "5550002|Ann", "5550003|Bob"));
}

TEST_F(ImportFlows, SkipFirstRecordAndItsTruncationCount)
{
    ui.wizard = [](ImportSheet& sheet) {
        sheet.skipFirstRecord = true;
        return WizardResult::UseDefaults;
    };
    ImportFaxList(File("titled.csv", "Fax," + std::string(70, 'n') + "\n5550001,Joe\n"), "Titled");
    EXPECT_THAT(Contacts("Titled"), ElementsAre("5550001|Joe"));
    // The 70-letter title is longer than a field can hold and would count as truncated; a skipped
    // line must leave no trace in the statistics.
    EXPECT_THAT(ui.statistics[0], HasSubstr("Truncated fields: 0 "));
}

TEST_F(ImportFlows, AFileWithoutARowIsRefusedAndAnotherNameTaken)
{
    // Makes the table without a catalogue row, so the name looks free in the catalogue while its
    // file exists. The import must refuse it, ask for the next name and leave the file without a
    // row.
    ASSERT_EQ(CL_CreatePhoneBook((folder + "Alpha").c_str()), 0);
    ui.targets = { "Alpha" };
    ImportFaxList(File("one.csv", "FAX_NUMBER\n5550001\n"), "Beta");
    EXPECT_THAT(ui.messages, ElementsAre("Cannot create database. Database 'Alpha' already exists."));
    EXPECT_THAT(Contacts("Beta"), ElementsAre("5550001|"));
    EXPECT_EQ(CatalogueCount("Alpha"), -1);
}

TEST_F(ImportFlows, LogImportTakesTheOriginalNumber)
{
    std::string file = File("broadcast.log",
        "\"Joe\",\"Acme\",\"9,15551234\",a,b,c,d,e,f,g,h,i,j,\"5551234\"\n"
        "Ann,Beta,5559999,ok,1\n"
        "Cut,Short,\n");
    ui.targets = { "FromLog" };
    CFaxListImporter(ui).ImportLogFile(file);
    // The first line has 14 columns and its number comes from the last one, not from the
    // "9,15551234" in the third. The second line is shorter, so its third column is used. In the
    // last line that column is empty, so the line is logged as invalid.
    EXPECT_THAT(Contacts("FromLog"), ElementsAre("5551234|Joe", "5559999|Ann"));
    EXPECT_EQ(ImportLog(), "Cut,Short,\n");
}

TEST_F(ImportFlows, RemoveListImportsStampTheImportTime)
{
    ui.file = File("stop.txt", "555-123-4567\n");
    ui.targets = { "Opt outs" };
    CRemoveListImporter(ui).ImportFile();
    int error = 0;
    DBHANDLE table = Remove_DatabaseOpen((folder + "Opt outs.DBF").c_str(), &error, "RMV_PHONE");
    ASSERT_NE(table, nullptr);
    RemoveContactRecord record {};
    ASSERT_EQ(Remove_GetItem(table, 1, &record), 0);
    Database_Close(table, kKindRemoveList);
    EXPECT_STREQ(record.faxNumber, "555-123-4567");
    // The values depend on the clock, so just their lengths are checked: eight characters for the
    // date and four for the time.
    EXPECT_EQ(std::strlen(record.dateRemoved), 8u);
    EXPECT_EQ(std::strlen(record.timeRemoved), 4u);
    auto rows = ReadWithDbfread(folder + kRemoveListsFile);
    auto row
        = std::find_if(rows.begin(), rows.end(), [](const DumpedRecord& r) { return r.at("LISTNAME") == "Opt outs"; });
    // Must stop the test when the row is missing, as the next line reads through the iterator.
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->at("NUMREC"), "1");
}

TEST_F(ImportFlows, MissingTablesAreCreatedAfterTheOperatorsYes)
{
    for (const char* file : { kFaxListsFile, kAssignListFile, kRemoveListsFile, kMasterRemoveListFile })
        fs::remove(folder + file);
    ui.answers = { ImportAnswer::No };
    // The first No ends the import, so the other missing tables are not asked about and nothing is
    // created.
    ImportFaxList(File("one.txt", "5550001\n"), "First");
    EXPECT_THAT(ui.questions, ElementsAre("Cannot find the FaxLists.dbf. Do you want to create it?"));
    EXPECT_FALSE(fs::exists(folder + kFaxListsFile));

    ui = ScriptedImportUi {};
    // No answers are scripted this time, and the import goes on to create each table it asks
    // about.
    ImportFaxList(File("one.txt", "5550001\n"), "First");
    EXPECT_THAT(ui.questions,
        ElementsAre("Cannot find the FaxLists.dbf. Do you want to create it?",
            "Cannot find the AssignList.dbf. Do you want to create it?",
            "Cannot find the RmvLists.dbf. Do you want to create it?"));
    // The master remove list is created with a notice instead of a question, and it gets its own
    // row in the new table of remove lists.
    EXPECT_THAT(ui.messages, ElementsAre("Cannot find the MASTERREMOVELIST.dbf. It will be created."));
    EXPECT_THAT(Contacts("First"), ElementsAre("5550001|"));
    auto removeLists = ReadWithDbfread(folder + kRemoveListsFile);
    ASSERT_EQ(removeLists.size(), 1u);
    EXPECT_EQ(removeLists[0].at("LISTNAME"), "MASTERREMOVELIST");
}

TEST_F(ImportFlows, BadInputNeverMakesAListOrACrash)
{
    // Nothing to read: the import ends before any list is made or any question asked.
    for (const std::string& unreadable : { dataFolder + "/missing.csv", dataFolder }) {
        SCOPED_TRACE(unreadable);
        ui = ScriptedImportUi {};
        ui.file = unreadable;
        ui.targets.push_back("Never");
        CFaxListImporter(ui).ImportFile();
        EXPECT_THAT(ui.messages, ElementsAre(testing::StartsWith("Cannot open the import file.")));
        EXPECT_THAT(ui.questions, testing::IsEmpty());
        EXPECT_EQ(CatalogueCount("Never"), -1);
    }

    // An empty file is a list of no numbers: the list is made whole and stays empty.
    ui = ScriptedImportUi {};
    ImportFaxList(File("empty.txt", ""), "Empty");
    EXPECT_THAT(Contacts("Empty"), testing::IsEmpty());
    EXPECT_EQ(CatalogueCount("Empty"), 0);
    EXPECT_THAT(ui.statistics[0], testing::StartsWith("Empty records: 1\n"));

    ui = ScriptedImportUi {};
    // The length covers the byte order mark (2), the header line (34) and the contact line (18),
    // 54 bytes in all; without it the text would end at the first zero byte. The zeros before a 5
    // are written \000 so that the digit is not read as part of the escape.
    ImportFaxList(File("utf16.txt",
                      std::string("\xFF\xFE"
                                  "F\0A\0X\0_\0N\0U\0M\0B\0E\0R\0\t\0N\0A\0M\0E\0\r\0\n\0"
                                  "5\0005\0005\0001\0\t\0J\0\xF6\0\r\0\n\0",
                          54)),
        "Wide");
    EXPECT_THAT(Contacts("Wide"), ElementsAre("5551|J\xC3\xB6"));

    ui = ScriptedImportUi {};
    ImportFaxList(File("mixed.csv",
                      "FAX_NUMBER,NAME\n5550001,M\xFC"
                      "ller\n-,Dash\n"
                          + std::string(ImportLineReader::kMaxLineBytes + 1, 'x') + "\n5550002,Last"),
        "Mixed");
    EXPECT_THAT(Contacts("Mixed"), ElementsAre("5550001|M\xC3\xBCller", "5550002|Last"));
    // The two are the lone hyphen, which has no digit, and the line over the limit.
    EXPECT_THAT(ui.statistics[0], HasSubstr("Invalid fax numbers: 2"));
    // An overlong line is logged by its first 9997 bytes and a marker, so one bad line cannot
    // swell the log.
    EXPECT_EQ(ImportLog(), "-,Dash\n" + std::string(9997, 'x') + " [line too long]\n");
}

// Export needs somewhere to report to; progress calls are ignored and the notice texts are kept.
struct SilentFeedback : ListWorkFeedback {
    void Notice(const std::string& text, NoticeIcon) override { notices.push_back(text); }
    void Start(int) override { }
    void SetPosition(int) override { }
    void Finish() override { }
    void WaitCursor(bool) override { }
    std::vector<std::string> notices;
};

TEST_F(ImportFlows, AnExportedListImportsBackWithTheDefaultSettings)
{
    // The first contact holds a comma and doubled quotes inside a quoted name, which both the
    // export and the second import must handle. The second leaves most columns empty, so a lost
    // empty field would shift the rest.
    ImportFaxList(File("source.csv",
                      "FAX_NUMBER,TITLE,NAME,DEPARTMENT,COMPANY,ADDRESS_1,ADDRESS_2,CITY,STATE,ZIP_CODE,PHONE,EMAIL,"
                      "NROF_FAX_SENT,SEND_DATE\n"
                      "555-0001,Dr,\"Smith, \"\"Jr\"\"\",Sales,Acme,1 Main St,Suite 2,Springfield,IL,62701,555-9999,"
                      "j@acme.example,3,24122026\n"
                      "(555) 0002,,Ann,,,,,,,,,,0,\n"),
        "Source");
    ASSERT_THAT(Contacts("Source"), testing::SizeIs(2));
    SilentFeedback feedback;
    const std::string exported = dataFolder + "/exported.csv";
    ASSERT_EQ(ExportList(ContactListKind::FaxList, folder, "Source", exported, feedback), ExportResult::Written);

    ui = ScriptedImportUi {};
    ImportFaxList(exported, "Copy");
    // Joins all the compared fields of each record into one string, in record order, so that one
    // comparison covers both the contents and the order.
    auto records = [&](const std::string& list) {
        int error = 0;
        DBHANDLE book = CL_OpenPhoneBook((folder + list).c_str(), &error);
        std::vector<std::string> out;
        int count = 0;
        CL_GetRecCount(book, &count);
        for (int recno = 1; recno <= count; ++recno) {
            ContactRecord r {};
            CL_GetItem(book, &r, recno);
            out.push_back(std::string(r.faxNumber) + "|" + r.title + "|" + r.name + "|" + r.department + "|" + r.company
                + "|" + r.address + "|" + r.address2 + "|" + r.city + "|" + r.state + "|" + r.zipCode + "|"
                + r.phoneNumber + "|" + r.email + "|" + std::to_string(r.faxesSent) + "|" + r.lastDateSent);
        }
        CL_ClosePhoneBook(book);
        return out;
    };
    EXPECT_EQ(records("Copy"), records("Source"));
    // Equality alone would also pass if both lists had the same damaged name.
    EXPECT_THAT(records("Copy")[0], HasSubstr("Smith, \"Jr\""));
}

TEST_F(ImportFlows, CancelDuringTheRunKeepsWhatWasStoredAndItsCount)
{
    std::string lines = "FAX_NUMBER,NAME\n";
    for (int i = 0; i < 200000; ++i)
        lines += "555" + std::to_string(1000000 + i) + ",Name " + std::to_string(i) + "\n";
    ui.duringRun = [](ImportProgress& progress) {
        // Also leaves the loop when stop is already set, so a run that ends early does not keep
        // this waiting for lines that never come.
        while (progress.linesDone < 500 && !progress.stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        progress.stop = true;
    };
    ImportFaxList(File("big.csv", lines), "Big");
    size_t stored = Contacts("Big").size();
    EXPECT_GE(stored, 500u);
    EXPECT_LT(stored, 200000u);
    // Unlike a killed import, a cancelled one must write the right count itself, without a repair.
    EXPECT_EQ(CatalogueCount("Big"), int(stored));
}

} // namespace

TEST_F(ImportFlows, ListAtTheSizeLimitSaysSoPlainly)
{
    // The first import makes the list and its catalogue row, so the second one adds to an existing
    // list.
    ImportFaxList(File("first.txt", "5551234\n"), "Big");
    ASSERT_THAT(Contacts("Big"), testing::SizeIs(1));
    // The list's table has grown to what a table can hold.
    fs::remove(folder + "Big_P.MDX");
    // Replaces the table under the list; the index built for the old table was removed just
    // before, as it would no longer match.
    WritePhoneBookAtSizeLimit(folder + "Big.PHB");
    ImportFaxList(File("more.txt", "5559999\n"), "Big");
    // A full table must reach the operator as a message and not as a list failure, since the
    // fixture still expects none.
    EXPECT_THAT(ui.messages,
        ElementsAre("Cannot add item to the database.\nThe list has reached the largest size a list file can have "
                    "(2 GB, about 4,000,000 contacts)."));
}
