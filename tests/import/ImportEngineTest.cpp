// The pieces of an import that need no list: reading lines, splitting them, classifying the
// first line and the statistics text.
#include <gmock/gmock.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "import/FieldPages.h"
#include "import/ImportLineReader.h"
#include "import/ListImporter.h"
#include "import/SplitRecord.h"
#include "tests/outside/listdb/ListDbTestSupport.h"

namespace {

// Checks the parts of an import in the order a line meets them: bytes become lines in
// ImportLineReader, the first line is classified, and lines are split into fields. It also covers
// the statistics text and the wizard's position picker, whose choices end up in a FieldMapping.
// Small helpers turn each result into plain strings or vectors, so that a table of cases can be
// compared whole and a failure prints readably. Reader cases go through real files in fresh
// folders; the rest work in memory.
std::vector<std::string> Fields(const std::string& line, char delimiter, int64_t* truncated = nullptr)
{
    int64_t cuts = 0;
    SplitFields fields;
    std::vector<std::string> out;
    if (!SplitImportLine(line, delimiter, fields, &cuts))
        out.push_back("<empty>");
    for (int i = 0; i < fields.Count(); ++i)
        out.emplace_back(fields.Field(i));
    if (truncated)
        *truncated = cuts;
    return out;
}

TEST(SplitImportLine, QuotesDelimitersAndEmptyFields)
{
    using V = std::vector<std::string>;
    struct Case {
        std::string line;
        char delimiter;
        V fields;
    };
    // A trailing delimiter closes the last field and opens no other, so ",,," gives three empty
    // fields and "a,b," gives two. A quote counts as one only at the very start of a field: with a
    // space before it, the quote is plain text and the comma after it splits. Blank lines make the
    // splitter return false, which Fields shows as "<empty>".
    const Case cases[] = {
        { ",,,", ',', V { "", "", "" } },
        { "a,b,", ',', V { "a", "b" } },
        { ",a", ',', V { "", "a" } },
        { "a,,b", ',', V { "a", "", "b" } },
        { "\"Smith, \"\"Jr\"\"\",555-1", ',', V { "Smith, \"Jr\"", "555-1" } },
        { "\"ab\"c,d", ',', V { "abc", "d" } },
        { " \"a,b\"", ',', V { " \"a", "b\"" } },
        { "\"open,quote", ',', V { "open,quote" } },
        { "one two", ' ', V { "one", "two" } },
        { "x\ty\t", '\t', V { "x", "y" } },
        { "", ',', V { "<empty>" } },
        { "   ", ',', V { "<empty>" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Fields(c.line, c.delimiter), c.fields);
    }
}

TEST(SplitImportLine, FieldsLongerThan63BytesAreCutOnceAndOnACharacter)
{
    // Overwritten by each call to Fields with the cuts of that line alone, so the expected values
    // below do not add up.
    int64_t cuts = 0;
    EXPECT_EQ(
        Fields(std::string(63, 'a') + ",b", ',', &cuts), (std::vector<std::string> { std::string(63, 'a'), "b" }));
    EXPECT_EQ(cuts, 0);
    EXPECT_EQ(
        Fields(std::string(64, 'a') + ",b", ',', &cuts), (std::vector<std::string> { std::string(63, 'a'), "b" }));
    EXPECT_EQ(cuts, 1);
    // 62 ASCII bytes and a two-byte letter: the letter does not fit whole and is dropped.
    auto fields = Fields(std::string(62, 'a') + "\xC3\xA9x", ',', &cuts);
    // The two-byte letter would end at byte 64, so the field stops at 62 bytes rather than keep
    // half a letter. The letter and the x after it count as one cut, not two.
    EXPECT_EQ(fields[0], std::string(62, 'a'));
    EXPECT_EQ(cuts, 1);
    // The quoted rest of a cut field is passed over up to the next delimiter outside quotes.
    EXPECT_EQ(Fields("\"" + std::string(70, 'q') + ",still\",next", ',', &cuts)[1], "next");
}

TEST(SplitImportLine, KeepsAtMostAThousandFields)
{
    std::string line;
    for (int i = 0; i < 1005; ++i)
        line += std::to_string(i) + ",";
    auto fields = Fields(line, ',');
    // The five fields past the limit are dropped, not joined to the last one, which is why the
    // last field reads "999".
    ASSERT_EQ(fields.size(), 1000u);
    EXPECT_EQ(fields.back(), "999");
}

TEST(ClassifyFirstLine, PlainListsHeaderLinesAndTheRest)
{
    struct Case {
        std::string line;
        ImportListKind kind;
        int expected;
        char delimiter;
        int faxColumn;
        int nameColumn;
    };
    // The result is 1 for a plain list, 2 for a header line and 0 for anything else. An empty line
    // still counts as a plain list. Header names match in either case, but a repeated name, an
    // unknown name, a quoted name or a trailing delimiter turns a 2 into a 0. DNIS is a known name
    // for remove lists and not for fax lists, so the same line gives both results.
    const Case cases[] = {
        { "5551234", ImportListKind::FaxList, 1, 0, 0, 0 },
        { "", ImportListKind::FaxList, 1, 0, 0, 0 },
        { "fax_number,Name", ImportListKind::FaxList, 2, ',', 0, 1 },
        { "NAME\tFAX_NUMBER", ImportListKind::FaxList, 2, '\t', 1, 0 },
        { "FAX_NUMBER NAME", ImportListKind::FaxList, 2, ' ', 0, 1 },
        { "FAX_NUMBER,NAME,FAX_NUMBER", ImportListKind::FaxList, 0, 0, 0, 0 },
        { "FAX_NUMBER,NAME,", ImportListKind::FaxList, 0, 0, 0, 0 },
        { "FAX_NUMBER,Nickname", ImportListKind::FaxList, 0, 0, 0, 0 },
        { "\"FAX_NUMBER\",NAME", ImportListKind::FaxList, 0, 0, 0, 0 },
        { "FAX_NUMBER,DNIS", ImportListKind::RemoveList, 2, ',', 0, -1 },
        { "FAX_NUMBER,DNIS", ImportListKind::FaxList, 0, 0, 0, 0 },
        { "555 1234, John", ImportListKind::FaxList, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char delimiter = 0;
        ColumnMap columns {};
        ASSERT_EQ(ClassifyFirstLine(c.line, c.kind, &delimiter, &columns), c.expected);
        // The delimiter and the columns are compared just for header lines.
        if (c.expected != 2)
            continue;
        EXPECT_EQ(delimiter, c.delimiter);
        EXPECT_EQ(columns[0], c.faxColumn);
        if (c.kind == ImportListKind::FaxList) {
            EXPECT_EQ(columns[2], c.nameColumn); // NAME is the third header name
        }
    }
}

TEST(ImportStatisticsText, CountsAndEndings)
{
    // Four different values, so that a swapped pair shows up: the second counter is printed as
    // truncated fields and the third as missing fields, the reverse of their order in the struct.
    ImportCounters counters { 1, 2, 3, 4 };
    EXPECT_EQ(ImportStatisticsText(counters, false, false),
        "Empty records: 1\nMissing fields: 3\nTruncated fields: 2             \nInvalid fax numbers: 4\n");
    // With both flags set, the user's stop is reported and the error is not.
    EXPECT_THAT(ImportStatisticsText(counters, true, true),
        testing::EndsWith("\nImport process terminated by user.             "));
    EXPECT_THAT(ImportStatisticsText(counters, false, true),
        testing::EndsWith("\nImport process terminated by an error.             "));
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    std::string path = FreshFolder("reader-" + name) + name;
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct ReadLine {
    std::string text;
    bool atEnd;
    bool refused;
    bool operator==(const ReadLine&) const = default;
};

// GoogleTest finds this overload through the argument's type and uses it to print the lines when
// two vectors differ.
void PrintTo(const ReadLine& line, std::ostream* os)
{
    *os << '"' << line.text << '"' << (line.atEnd ? " end" : "") << (line.refused ? " refused" : "");
}

std::vector<ReadLine> ReadAll(const std::string& path)
{
    ImportLineReader reader;
    std::string why;
    EXPECT_TRUE(reader.Open(path, &why)) << why;
    std::vector<ReadLine> lines;
    ImportLine line;
    // Stops after ten lines, so a reader that never reports its end fails the comparison instead
    // of looping forever.
    while (lines.size() < 10 && reader.Read(line)) {
        lines.push_back({ line.text, reader.AtEnd(), line.Refused() });
        if (reader.AtEnd())
            break;
    }
    return lines;
}

TEST(ImportLineReader, LineEndsEncodingsAndMarks)
{
    using L = std::vector<ReadLine>;
    struct Case {
        std::string name;
        std::string bytes;
        L lines;
    };
    // A file that ends with a line end gives one more empty line marked as the end, and an empty
    // file gives just that line. The single byte FC is not valid UTF-8, so it is read as
    // Windows-1252 and becomes C3 BC. The UTF-16 cases pass their length of 10 because a literal
    // without it would stop at the first zero byte. In the last one, the surrogate pair D83D DE00
    // must join into one four-byte UTF-8 character.
    const Case cases[] = {
        { "lf-end", "a\nb\n", L { { "a", false, false }, { "b", false, false }, { "", true, false } } },
        { "no-end", "a\nb", L { { "a", false, false }, { "b", true, false } } },
        { "crlf", "a\r\nb\r\n", L { { "a", false, false }, { "b", false, false }, { "", true, false } } },
        { "lone-cr", "a\rb\rc", L { { "a", false, false }, { "b", false, false }, { "c", true, false } } },
        { "empty", "", L { { "", true, false } } },
        { "utf8-bom",
            "\xEF\xBB\xBF"
            "FAX_NUMBER\n",
            L { { "FAX_NUMBER", false, false }, { "", true, false } } },
        { "cp1252", "M\xFCller\n", L { { "M\xC3\xBCller", false, false }, { "", true, false } } },
        { "utf8", "M\xC3\xBCller", L { { "M\xC3\xBCller", true, false } } },
        { "ctrl-z", "a\r\n\x1A", L { { "a", false, false }, { "", true, false } } },
        { "utf16le",
            std::string("\xFF\xFE"
                        "a\0\r\0\n\0\xFC\0",
                10),
            L { { "a", false, false }, { "\xC3\xBC", true, false } } },
        { "utf16be", std::string("\xFE\xFF\0a\0\n\xD8\x3D\xDE\x00", 10),
            L { { "a", false, false }, { "\xF0\x9F\x98\x80", true, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(WriteFile(c.name, c.bytes)), c.lines);
    }
}

TEST(ImportLineReader, OneLongLineIsOneRecordAndATooLongOneIsRefused)
{
    auto lines = ReadAll(WriteFile("long", std::string(20000, 'x') + "\nnext"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.size(), 20000u);
    EXPECT_EQ(lines[1].text, "next");

    // After refusing a line the reader must still find that line's end, or the rest of it would
    // show up as a record before "next".
    lines = ReadAll(WriteFile("too-long", std::string(ImportLineReader::kMaxLineBytes + 5, 'x') + "\nnext"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].refused);
    EXPECT_EQ(lines[1], (ReadLine { "next", true, false }));

    // A NUL byte past the start refuses only its own line.
    std::string bytes = std::string(70000, 'a') + "\n" + std::string("b\0c\n", 4) + "d";
    // The 70000 letters keep the NUL far from the start of the file; in the binary case of the
    // next test it is the fifth byte, and there Open refuses the whole file.
    lines = ReadAll(WriteFile("late-nul", bytes));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].refused);
    EXPECT_FALSE(lines[2].refused);
}

TEST(ImportLineReader, RefusesWhatIsNotATextFile)
{
    std::string folder = FreshFolder("not-text");
    std::string fifo = folder + "pipe";
    // Opening a pipe that has no writer normally blocks, so a reader that did so would hang here
    // instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string binary = WriteFile("binary", std::string("PK\3\4\0\0", 6));
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c :
        { Case { folder, "Cannot open the import file." }, Case { fifo, "Cannot open the import file." },
            Case { folder + "missing.csv", "Cannot open the import file." },
            Case { binary, "The file does not look like a text file." } }) {
        SCOPED_TRACE(c.path);
        ImportLineReader reader;
        std::string why;
        EXPECT_FALSE(reader.Open(c.path, &why));
        EXPECT_THAT(why, testing::StartsWith(c.message));
        EXPECT_THAT(why, testing::EndsWith(c.path));
    }
}

} // namespace

namespace {

// Writes the four slots as position or "_", then "+" if enabled or "-" if not, and last whether
// Delete is enabled. "3+ 1+ _+ _- del" would mean two columns chosen and the third slot open for
// the next.
std::string Positions(const PositionPicker& picker)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += (picker.Position(i).empty() ? "_" : picker.Position(i)) + (picker.PositionEnabled(i) ? "+" : "-") + " ";
    return out + (picker.DeleteEnabled() ? "del" : "-");
}

TEST(PositionPicker, AddAndDeleteFollowTheFieldEdits)
{
    PositionPicker picker;
    EXPECT_EQ(Positions(picker), "_+ _- _- _- -");
    picker.Add(-1); // nothing chosen
    EXPECT_EQ(Positions(picker), "_+ _- _- _- -");
    for (int column : { 3, 1, 7, 2, 5 })
        picker.Add(column);
    EXPECT_EQ(Positions(picker), "3+ 1+ 7+ 2+ del"); // the fifth Add does nothing
    // Merge strings number one more than positions: string 0 goes before the first column and
    // string 4 after the fourth, so 4 is open once all four slots are filled.
    EXPECT_TRUE(picker.MergeEnabled(4));
    picker.SetMerge(4, "x");
    picker.Delete();
    EXPECT_EQ(Positions(picker), "3+ 1+ 7+ _+ del");
    // Delete has to clear the merge string along with its position, or the text would come back
    // when the slot is filled again.
    EXPECT_EQ(picker.Merge(4), "");
    EXPECT_FALSE(picker.MergeEnabled(4));
    picker.Delete();
    picker.Delete();
    picker.Delete();
    EXPECT_EQ(Positions(picker), "_+ _- _- _- -");
    picker.Delete(); // nothing left to delete
    EXPECT_EQ(Positions(picker), "_+ _- _- _- -");

    picker.Add(PositionPicker::kNone); // "0: [NONE]" only into Field1, and nothing after it
    picker.Add(4);
    EXPECT_EQ(Positions(picker), "0+ _- _- _- del");
}

TEST(PositionPicker, StoringChecksPositionsAndMergeCharacters)
{
    auto fax = FieldPagesOf(ImportListKind::FaxList)[0];
    auto name = FieldPagesOf(ImportListKind::FaxList)[1];
    // Taken by index, so the name is checked first; a changed page order fails here and not in the
    // messages below.
    auto phone = FieldPagesOf(ImportListKind::FaxList)[10];
    ASSERT_STREQ(phone.headerName, "PHONE");

    FieldMapping mapping;
    PositionPicker::Refusal refusal;
    PositionPicker empty;
    // The first argument marks the first page, the fax number, which may not be left without a
    // position.
    EXPECT_FALSE(empty.Store(true, fax, &mapping, &refusal));
    EXPECT_EQ(refusal.message, "You must specify the position!");
    // Other pages store an empty Field1 as "none" and count as stored.
    EXPECT_TRUE(empty.Store(false, name, &mapping, &refusal));
    EXPECT_TRUE(mapping.stored);
    EXPECT_EQ(mapping.positions, (std::array<int, 4> { 0, 0, 0, 0 }));

    PositionPicker picked;
    picked.Add(2);
    picked.Add(3);
    picked.SetMerge(1, " ");
    picked.SetMerge(0, "+1 ");
    // Starts clean, as the Store before this set the stored flag and would hide what the next
    // calls do.
    mapping = FieldMapping {};
    EXPECT_FALSE(picked.Store(true, fax, &mapping, &refusal));
    // Both pages refuse the plus sign, but with different texts, because the fax number also
    // allows * and # and the phone number does not.
    EXPECT_EQ(refusal.message, "Only digits, parentheses, hyphens, spaces, * and # are allowed!");
    EXPECT_EQ(refusal.focus, 4);
    EXPECT_FALSE(picked.Store(false, phone, &mapping, &refusal));
    EXPECT_EQ(refusal.message, "Only digits, parentheses, hyphens and spaces allowed!");
    picked.SetMerge(0, "(0) ");
    mapping = FieldMapping {};
    EXPECT_TRUE(picked.Store(true, fax, &mapping, &refusal));
    EXPECT_FALSE(mapping.stored); // the first page never sets it
    EXPECT_EQ(mapping.positions, (std::array<int, 4> { 2, 3, 0, 0 }));
    EXPECT_EQ(mapping.merge[0], "(0) ");
    EXPECT_EQ(mapping.merge[1], " ");
}

TEST(FieldPages, EveryPageFillsTheFieldOfItsDefaultColumn)
{
    for (ImportListKind kind : { ImportListKind::FaxList, ImportListKind::RemoveList }) {
        auto pages = FieldPagesOf(kind);
        ASSERT_EQ(pages.size(), ImportFieldsOf(kind).size());
        for (size_t page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE(pages[page].caption);
            // Pages and fields have different orders: NAME is the third field but its default
            // column is 2, so it belongs to page 1. Columns count from 1 and pages from 0.
            EXPECT_EQ(ImportFieldsOf(kind)[FieldIndexOfPage(kind, page)].defaultColumn, int(page) + 1);
        }
    }
}

} // namespace
