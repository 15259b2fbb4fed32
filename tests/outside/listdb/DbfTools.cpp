/*
 * Gives tests a view of dBASE tables that does not depend on the library under test. Two outside
 * readers run as shell commands with quoted arguments, and their printed output goes through one
 * shared line parser that differs only in the mark starting a record. The writers build table
 * bytes by hand; the one for the size limit first writes a table without rows, then patches its
 * record count and stretches the file.
 */
#include "tests/outside/listdb/DbfTools.h"

#include <sys/wait.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Nothing is special to the shell inside single quotes except the quote itself, so each one closes
// the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Gives -1 when the pipe cannot be opened, leaving output untouched, or when the shell is ended by
// a signal. On a nonzero exit, output still gets whatever was printed.
int RunCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Lines before the first mark and lines without ": " are dropped. The split is at the first ": ",
// so a value may contain that pair itself.
std::vector<DumpedRecord> ParseFieldLines(const std::string& text, const std::string& recordMark)
{
    std::vector<DumpedRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(recordMark, 0) == 0) {
            records.emplace_back();
            continue;
        }
        auto colon = line.find(": ");
        if (colon == std::string::npos || records.empty())
            continue;
        records.back()[line.substr(0, colon)] = Trim(line.substr(colon + 2));
    }
    return records;
}

} // namespace

std::vector<DumpedRecord> DumpWithDbfdump(const std::string& path)
{
    // shapelib opens every table under the extension .dbf, so a phone book is shown through
    // a copy of that name.
    std::string shown = path;
    bool copied = path.size() < 4 || strcasecmp(path.c_str() + path.size() - 4, ".dbf") != 0;
    if (copied) {
        shown = path + ".dump.dbf";
        std::filesystem::copy_file(path, shown, std::filesystem::copy_options::overwrite_existing);
    }
    std::string text;
    int status = RunCommand("dbfdump -m " + ShellQuote(shown), &text);
    // Removed before the status is looked at, so a failed dump leaves no copy behind.
    if (copied)
        std::filesystem::remove(shown);
    // A failed run gives the same empty result as a table without records.
    if (status != 0)
        return {};
    return ParseFieldLines(text, "Record: ");
}

std::vector<DumpedRecord> ReadWithDbfread(const std::string& path)
{
    // Strict decoding makes a byte sequence that is not UTF-8 end the script with an error, which
    // the caller sees as no records.
    const char* script = "import sys, dbfread\n"
                         "for r in dbfread.DBF(sys.argv[1], encoding='utf-8', char_decode_errors='strict'):\n"
                         "    print('@record')\n"
                         "    for k, v in r.items():\n"
                         "        print('%s: %s' % (k, v))\n";
    std::string text;
    if (RunCommand("/usr/bin/python3 -c " + ShellQuote(script) + " " + ShellQuote(path), &text) != 0)
        return {};
    return ParseFieldLines(text, "@record");
}

void WriteForeignTable(const std::string& path, const std::vector<ForeignColumn>& columns,
    const std::vector<std::vector<std::string>>& rows, unsigned char languageDriver)
{
    std::string header(32, '\0');
    int recordLength = 1;
    for (const ForeignColumn& c : columns)
        recordLength += c.width;
    // Prologue, one 32-byte descriptor per column and the end mark: four columns give 161.
    const int headerLength = 32 + 32 * int(columns.size()) + 1;
    header[0] = 0x03;
    header[1] = 124; // 2024-01-02
    header[2] = 1;
    header[3] = 2;
    // Little-endian, as are the two lengths after it: three rows are stored as 3, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        header[size_t(4 + i)] = char(rows.size() >> (8 * i));
    header[8] = char(headerLength & 0xFF);
    header[9] = char(headerLength >> 8);
    header[10] = char(recordLength & 0xFF);
    header[11] = char(recordLength >> 8);
    header[29] = char(languageDriver);
    for (const ForeignColumn& c : columns) {
        std::string d(32, '\0');
        // Replaces as many bytes as it inserts, so the descriptor stays 32 long; a name must fit
        // in the 11 bytes before the type.
        d.replace(0, c.name.size(), c.name);
        d[11] = c.type;
        d[16] = char(c.width);
        header += d;
    }
    header += '\x0D';
    for (const auto& row : rows) {
        header += ' ';
        for (size_t i = 0; i < columns.size(); ++i) {
            std::string value = i < row.size() ? row[i] : "";
            // Cuts a long value as well as padding a short one, which keeps every record at
            // recordLength.
            value.resize(size_t(columns[i].width), ' ');
            header += value;
        }
    }
    header += '\x1A';
    std::ofstream(path, std::ios::binary) << header;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

uint32_t WritePhoneBookAtSizeLimit(const std::string& path)
{
    std::vector<ForeignColumn> columns = { { "NAME", 'C', 31 }, { "FAX_NUMBER", 'C', 63 } };
    for (int i = 0; i < 250; ++i)
        columns.push_back({ "FILL" + std::to_string(i), 'C', 255 });
    WriteForeignTable(path, columns, {}, 0);
    const long headerLength = 32 + 32 * long(columns.size()) + 1;
    const long recordLength = 1 + 31 + 63 + 250 * 255;
    // With 252 columns the header takes 8097 bytes and a record 63845, so 33635 records fit and
    // 48974 bytes remain, too few for another.
    const uint32_t records = uint32_t((0x7FFFFFFFL - headerLength - 1) / recordLength);
    {
        // Opening for both reading and writing keeps the header just written; output mode alone
        // would truncate it.
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        char count[4] = { char(records), char(records >> 8), char(records >> 16), char(records >> 24) };
        out.seekp(4);
        out.write(count, 4);
    }
    std::filesystem::resize_file(path, uintmax_t(headerLength + records * recordLength + 1));
    return records;
}
