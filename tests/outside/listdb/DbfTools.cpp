#include "tests/outside/listdb/DbfTools.h"

#include <sys/wait.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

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
    if (copied)
        std::filesystem::remove(shown);
    if (status != 0)
        return {};
    return ParseFieldLines(text, "Record: ");
}

std::vector<DumpedRecord> ReadWithDbfread(const std::string& path)
{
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
