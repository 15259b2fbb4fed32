#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Outside readers of dBASE files, used to prove that the tables are standard.
using DumpedRecord = std::map<std::string, std::string>;

// The records dbfdump (Debian shapelib) shows, deleted ones included, values without padding.
std::vector<DumpedRecord> DumpWithDbfdump(const std::string& path);
// The live records python3-dbfread reads (UTF-8 text).
std::vector<DumpedRecord> ReadWithDbfread(const std::string& path);

// A dBASE III table as another program writes it: the columns, the rows as their stored
// bytes (padded here), and the header's language driver byte (the code page).
struct ForeignColumn {
    std::string name;
    char type;
    int width;
};
void WriteForeignTable(const std::string& path, const std::vector<ForeignColumn>& columns,
    const std::vector<std::vector<std::string>>& rows, unsigned char languageDriver);

// A phone book of wide records whose (sparse) file ends just short of the 2 GiB limit, so
// that one more record does not fit; gives its record count.
uint32_t WritePhoneBookAtSizeLimit(const std::string& path);

std::string FileBytes(const std::string& path);

// Runs a shell command; returns its exit status and fills its standard output.
int RunCommand(const std::string& command, std::string* output = nullptr);
std::string ShellQuote(const std::string& text);
