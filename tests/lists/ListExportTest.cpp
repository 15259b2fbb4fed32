// List export: the exact lines, the extension rule, the file replaced only when complete, and
// the file read back by Python's csv module and opened by LibreOffice Calc.
#include <gmock/gmock.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>

#include "lists/ListExport.h"
#include "lists/ListFailure.h"
#include "tests/lists/ListFixture.h"
#include "tests/outside/listdb/ListDbTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

using testing::ElementsAre;

namespace {

// Keeps the texts, ranges and positions an export reports, in call order, and counts the Finish
// calls, so a test can compare the whole course of progress. Wait cursor calls are dropped. One
// object collects across several exports in the same test and nothing clears it between them.
struct Feedback : ListWorkFeedback {
    void Notice(const std::string& text, NoticeIcon) override { notices.push_back(text); }
    void Start(int range) override { ranges.push_back(range); }
    void SetPosition(int position) override { positions.push_back(position); }
    void Finish() override { ++ends; }
    void WaitCursor(bool) override { }
    std::vector<std::string> notices;
    std::vector<int> ranges;
    std::vector<int> positions;
    int ends = 0;
};

// Sits at namespace scope because the handler lambda in SetUp captures nothing. It outlives each
// test, so SetUp sets it back to zero.
int g_failures = 0;

// The plain record: a positive fax count and a date. The company "Acme" in the expected lines is
// not set here; it comes from MakeContact.
ContactRecord Joe()
{
    ContactRecord joe = MakeContact("Joe Doe", "555-1234");
    joe.faxesSent = 3;
    Put(joe.lastDateSent, "07032014");
    return joe;
}

// Tricky fields: quotes, commas, a character outside ASCII, a formula sign, a negative count.
ContactRecord Tricky()
{
    ContactRecord c = MakeContact("Ann \"the fax\" O'Neil", "(555) 000-1111");
    Put(c.company, "Smith, Jones & Co");
    Put(c.title, "Dr.");
    // The bytes c3 a9 are one UTF-8 character. A hex escape runs on while hex digits follow, so
    // the next letter must not be one of a to f; here "s" ends it, as "r" does in the city below.
    Put(c.department, "R\xc3\xa9seau");
    Put(c.address, "1 Main St");
    Put(c.address2, "=SUM(A1)");
    Put(c.city, "Z\xc3\xbcrich");
    Put(c.state, "ZH");
    // The leading zeros must survive: a reader that took this cell for a number would show 801.
    Put(c.zipCode, "00801");
    Put(c.phoneNumber, "+41 44 000");
    Put(c.email, "ann@example.org");
    // The date is left unset here, so the last column of this record is expected as an empty
    // string.
    c.faxesSent = -2;
    return c;
}

class ListExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_failures = 0;
        SetListFailureHandler([] { ++g_failures; });
    }
    // Takes the counting handler away again, so that it does not stay installed after the test.
    void TearDown() override { SetListFailureHandler(nullptr); }
    ListFixture lists { "export" };
    Feedback feedback;
    // A folder apart from the database folder, so the file counts in the tests see exports only.
    // File names are appended straight to this string, so it has to end with a separator.
    std::string out = FreshFolder("export-out");
};

TEST(ListExportLines, FieldsAreQuotedAndJoinedInTheImportOrder)
{
    // Fourteen columns, number before name. Empty fields and the fax count are quoted too, and the
    // line ends with CR LF.
    EXPECT_EQ(ExportLine(Joe()),
        "\"555-1234\",\"Joe Doe\",\"Acme\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"3\","
        "\"07032014\"\r\n");
    // A quote inside a field is doubled, and a comma stays as it is within the quotes. A contact
    // with no faxes sent gives "0" for the count but an empty string for the date.
    ContactRecord never = MakeContact("Say \"hi\"", "1");
    Put(never.company, "a,b");
    EXPECT_EQ(ExportLine(never),
        "\"1\",\"Say \"\"hi\"\"\",\"a,b\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"0\",\"\"\r\n");
    // A remove list record has its own layout of nine columns, with the date and time in the sixth
    // and seventh.
    EXPECT_EQ(
        ExportLine(MakeRemoved("Joe", "555")), "\"555\",\"Joe\",\"\",\"\",\"\",\"07032014\",\"1405\",\"\",\"\"\r\n");
}

TEST(ListExportLines, TheExtensionIsAddedByTheFilesOwnName)
{
    // Type 1 adds ".csv", types 2 and 3 add ".txt".
    struct Case {
        std::string path;
        int type;
        std::string expected;
    };
    // Only the part after the last slash decides. The dot in "my.files" or "j.smith" does not
    // count as an extension, so "list" still gets one, while "list.dat" and even "list." are left
    // alone.
    for (const Case& c :
        { Case { "/home/op/list", 1, "/home/op/list.csv" }, Case { "/home/op/list", 2, "/home/op/list.txt" },
            Case { "/home/op/list", 3, "/home/op/list.txt" }, Case { "/home/op/list.dat", 1, "/home/op/list.dat" },
            Case { "/home/op/my.files/list", 1, "/home/op/my.files/list.csv" },
            Case { "/home/j.smith/.local/list", 2, "/home/j.smith/.local/list.txt" }, Case { "list", 1, "list.csv" },
            Case { "list.", 1, "list." } }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WithExportExtension(c.path, c.type), c.expected);
    }
}

TEST_F(ListExportTest, WritesEveryContactInRecordOrderAndReplacesTheOldFile)
{
    std::vector<ContactRecord> contacts;
    // Twenty-five records are enough to show the step of ten: positions 10 and 20 are reported,
    // and the last five records bring no further call.
    for (int i = 0; i < 25; ++i)
        contacts.push_back(MakeContact("c" + std::to_string(i), std::to_string(i)));
    lists.AddFaxList("Clients", contacts);
    lists.AddFaxList("Empty", {});
    std::filesystem::create_directories(out);
    // This text would turn up in the comparison below if the export appended to the file instead
    // of replacing it.
    std::ofstream(out + "clients.csv") << "old contents that are longer than the new ones will be\n";

    ASSERT_EQ(ExportList(ContactListKind::FaxList, lists.Folder(), "Clients", out + "clients.csv", feedback),
        ExportResult::Written);
    std::string expected;
    for (const ContactRecord& c : contacts)
        expected += ExportLine(c);
    EXPECT_EQ(FileText(out + "clients.csv"), expected);
    // Checked before the second export, because the same feedback object goes on collecting.
    EXPECT_THAT(feedback.ranges, ElementsAre(25));
    EXPECT_THAT(feedback.positions, ElementsAre(10, 20));
    EXPECT_EQ(feedback.ends, 1);

    ASSERT_EQ(ExportList(ContactListKind::FaxList, lists.Folder(), "Empty", out + "empty.csv", feedback),
        ExportResult::Written);
    // A list without contacts still gives a file, with no heading line in it.
    EXPECT_EQ(FileText(out + "empty.csv"), "");
    EXPECT_TRUE(feedback.notices.empty());
    // No temporary file is left beside the exports.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 2);
}

TEST_F(ListExportTest, AListThatCannotBeOpenedLeavesTheOldFileAsItWas)
{
    lists.AddFaxList("Clients", { Joe() });
    // Only the table goes; the catalogue row stays. The list is therefore found but cannot be
    // opened, which gives ListNotOpened and not the Ended of an unknown name.
    std::filesystem::remove(lists.PhoneBookPath("Clients") + ".PHB");
    std::filesystem::create_directories(out);
    std::ofstream(out + "keep.csv") << "yesterday's export\r\n";
    EXPECT_EQ(ExportList(ContactListKind::FaxList, lists.Folder(), "Clients", out + "keep.csv", feedback),
        ExportResult::ListNotOpened);
    EXPECT_THAT(feedback.notices, ElementsAre("Error opening the 'Clients' database."));
    EXPECT_EQ(FileText(out + "keep.csv"), "yesterday's export\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1);
    // A table that does not open is reported by a notice and a result only; the failure handler is
    // not called.
    EXPECT_EQ(g_failures, 0);

    // A file that cannot be written whole leaves the old one too.
    std::vector<ContactRecord> many(200, Joe());
    // Each exported line takes 64 to 66 bytes: 43 for quotes, commas and line end, 20 for the
    // fixed fields and 1 to 3 for the number. The 200 lines come to 13090 bytes, well past the
    // 4096 set below.
    for (size_t i = 0; i < many.size(); ++i)
        Put(many[i].faxNumber, std::to_string(i));
    lists.AddFaxList("Many", many);
    {
        // The list is stored before the limit is set, and the braces confine the limit to this one
        // export, so that the database writes are not held back by it.
        FileSizeLimit full(4096);
        EXPECT_EQ(ExportList(ContactListKind::FaxList, lists.Folder(), "Many", out + "keep.csv", feedback),
            ExportResult::WriteFailed);
    }
    EXPECT_EQ(feedback.notices.back(), "Cannot write the '" + out + "keep.csv' file.");
    EXPECT_EQ(FileText(out + "keep.csv"), "yesterday's export\r\n");
    // Still one entry, so the incomplete export has left no partial file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1);

    // A list the catalogue does not know ends the program.
    EXPECT_EQ(ExportList(ContactListKind::RemoveList, lists.Folder(), "Nothing", out + "x.csv", feedback),
        ExportResult::Ended);
    EXPECT_EQ(feedback.notices.back(), "Error in RmvLists.dbf");
    // The count goes from 0 to 1 here: of the three failures in this test, only the unknown list
    // reaches the handler.
    EXPECT_EQ(g_failures, 1);
    EXPECT_FALSE(std::filesystem::exists(out + "x.csv"));
}

// The rows Python's csv module reads from the file.
std::string Json(const QJsonArray& rows)
{
    // Compact output adds no spacing, so equal arrays give equal text, and a mismatch is printed
    // in readable form.
    return QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString();
}

QJsonArray ReadWithPythonCsv(const std::string& path)
{
    QProcess python;
    // The path is passed as an argument, so it needs no escaping inside the script. Opening with
    // newline='' hands the CR LF to the csv module untouched, and strict=True turns bad quoting
    // into an exception, which shows as a nonzero exit code.
    python.start("/usr/bin/python3",
        { "-c",
            "import csv, json, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
            "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
            QString::fromStdString(path) });
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return an array.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Builds the expected rows in the shape the Python scripts print. Every cell becomes a JSON
// string, so a count is "3" and not 3, as csv.reader also yields text.
QJsonArray Rows(const std::vector<std::vector<std::string>>& rows)
{
    QJsonArray out;
    for (const auto& row : rows) {
        QJsonArray cells;
        for (const std::string& cell : row)
            cells.append(QString::fromStdString(cell));
        out.append(cells);
    }
    return out;
}

// Joe and Tricky as outside readers should see them, with quotes no longer doubled and all
// fourteen columns present. Both reader tests compare with this table, so a change to either
// record must be made here too.
const std::vector<std::vector<std::string>> kTrickyRows = {
    { "555-1234", "Joe Doe", "Acme", "", "", "", "", "", "", "", "", "", "3", "07032014" },
    { "(555) 000-1111", "Ann \"the fax\" O'Neil", "Smith, Jones & Co", "Dr.", "R\xc3\xa9seau", "1 Main St", "=SUM(A1)",
        "Z\xc3\xbcrich", "ZH", "00801", "+41 44 000", "ann@example.org", "-2", "" },
};

TEST_F(ListExportTest, PythonsCsvModuleReadsTheSameFields)
{
    lists.AddFaxList("Clients", { Joe(), Tricky() });
    // The number holds a comma and the name holds quotes, so both kinds of escaping are tried on
    // the remove list layout as well.
    lists.AddRemoveList("MASTERREMOVELIST", { MakeRemoved("Kim \"K\"", "555,1") });
    const std::string faxFile = WithExportExtension(out + "clients", 1);
    const std::string removeFile = WithExportExtension(out + "removed", 2);
    std::filesystem::create_directories(out);
    ASSERT_EQ(
        ExportList(ContactListKind::FaxList, lists.Folder(), "Clients", faxFile, feedback), ExportResult::Written);
    ASSERT_EQ(ExportList(ContactListKind::RemoveList, lists.Folder(), "MASTERREMOVELIST", removeFile, feedback),
        ExportResult::Written);
    EXPECT_EQ(Json(ReadWithPythonCsv(faxFile)), Json(Rows(kTrickyRows)));
    EXPECT_EQ(Json(ReadWithPythonCsv(removeFile)),
        Json(Rows({ { "555,1", "Kim \"K\"", "", "", "", "07032014", "1405", "", "" } })));
}

// The cells of a flat OpenDocument spreadsheet's first columns, row by row, read with Python.
QJsonArray SheetCells(const std::string& fods, int width)
{
    QProcess python;
    // Equal neighbouring cells may be stored once with a repeat count, such as the nine empty
    // cells between Joe's company and his fax count, so each cell is multiplied out. Rows are then
    // padded or cut to the width, and rows without text, which only fill up the sheet, are
    // dropped.
    python.start("/usr/bin/python3",
        { "-c",
            "import json, sys, xml.etree.ElementTree as ET\n"
            "ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',\n"
            "      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'}\n"
            "T = '{%s}' % ns['table']\n"
            "rows, width = [], int(sys.argv[2])\n"
            "for row in ET.parse(sys.argv[1]).getroot().iter(T + 'table-row'):\n"
            "    cells = []\n"
            "    for cell in row.findall('table:table-cell', ns):\n"
            "        text = '\\n'.join(''.join(p.itertext()) for p in cell.findall('text:p', ns))\n"
            "        cells += [text] * int(cell.get(T + 'number-columns-repeated', '1'))\n"
            "    cells = (cells + [''] * width)[:width]\n"
            "    if any(cells):\n"
            "        rows.append(cells)\n"
            "print(json.dumps(rows))\n",
            QString::fromStdString(fods), QString::number(width) });
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

TEST_F(ListExportTest, LibreOfficeOpensTheExportAsASheetWithTheSameCells)
{
    lists.AddFaxList("Clients", { Joe(), Tricky() });
    std::filesystem::create_directories(out);
    const std::string csv = out + "clients.csv";
    ASSERT_EQ(ExportList(ContactListKind::FaxList, lists.Folder(), "Clients", csv, feedback), ExportResult::Written);

    // Comma-separated, double-quoted, UTF-8, every column read as text (as an operator opens a
    // list of fax numbers and dates); a profile of its own, so parallel runs do not collide.
    QStringList columns;
    // Builds "1/2/2/2" and so on up to "14/2", pairs of column number and format, where format 2
    // is text. Without it "00801" could be read as a number and lose its zeros.
    for (int column = 1; column <= 14; ++column)
        columns << QString("%1/2").arg(column);
    const std::string profile = TestTempRoot() + "/libreoffice-profile";
    QProcess office;
    // In the filter options 44 and 34 are the character codes of the comma and the double quote.
    // The result takes the name of the input, so clients.csv becomes clients.fods in the same
    // folder.
    office.start("soffice",
        { "-env:UserInstallation=file://" + QString::fromStdString(profile), "--headless", "--norestore",
            "--infilter=CSV:44,34,76,1," + columns.join('/'), "--convert-to", "fods", "--outdir",
            QString::fromStdString(out), QString::fromStdString(csv) });
    // Starting is checked apart from finishing, so a missing program is reported with its own
    // message instead of after the two minute wait.
    ASSERT_TRUE(office.waitForStarted(10000)) << "soffice is not installed (scripts/install-deps.sh)";
    ASSERT_TRUE(office.waitForFinished(120000));
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
    // The exit code alone is not relied on: the converted file must be there before it is parsed.
    ASSERT_TRUE(std::filesystem::exists(out + "clients.fods")) << office.readAllStandardOutput().toStdString();
    EXPECT_EQ(Json(SheetCells(out + "clients.fods", 14)), Json(Rows(kTrickyRows)));
}

} // namespace
