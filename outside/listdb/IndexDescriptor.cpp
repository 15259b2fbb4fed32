/*
 * Writes and reads the small text descriptor of a table's index and derives its file name.
 * FormatIndexDescriptor is the single definition of the text: the writer stores its output, and
 * the reader accepts a file only when formatting the parsed numbers again gives the same bytes.
 * Any change to the format therefore makes existing descriptors unreadable, and callers then have
 * to write them again.
 */
#include "outside/listdb/IndexDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "outside/listdb/ListDbCodes.h"
#include "outside/platform/SafeFile.h"

namespace {
constexpr const char* kMagic = "SENDWELL-LIST-INDEX 1";
constexpr size_t kMaxDescriptor = 4096;
} // namespace

std::string IndexPathFor(const std::string& tablePath, TableKind kind)
{
    auto slash = tablePath.rfind('/');
    auto dot = tablePath.rfind('.');
    // A dot inside a folder name is no extension: in "a.b/list" the slash comes after the dot, so
    // the whole path is the base.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string base = hasExtension ? tablePath.substr(0, dot) : tablePath;
    if (kind == TableKind::PhoneBook)
        return base + "_P.MDX";
    // The first letter of the extension decides the case: "X.dbf" gives ".mdx", "X.Dbf" gives
    // ".MDX", and so does a path with no extension.
    bool lower = hasExtension && dot + 1 < tablePath.size() && tablePath[dot + 1] >= 'a' && tablePath[dot + 1] <= 'z';
    return base + (lower ? ".mdx" : ".MDX");
}

std::string FormatIndexDescriptor(const TableSchema& schema, const IndexDescriptor& descriptor)
{
    std::ostringstream out;
    out << kMagic << "\n";
    out << "table " << schema.kindName << "\n";
    for (const SchemaTag& tag : schema.tags) {
        out << "tag " << tag.name << " ";
        // A negative field means the key is the record number, so there is no entry in
        // schema.fields to look up.
        if (tag.field < 0)
            out << "RECNO()";
        else if (tag.form == KeyForm::Upper)
            out << "UPPER(" << schema.fields[size_t(tag.field)].dbfName << ")";
        else
            out << schema.fields[size_t(tag.field)].dbfName;
        out << "\n";
    }
    out << "records " << descriptor.recordCount << "\n";
    out << "size " << descriptor.tableSize << "\n";
    return out.str();
}

bool ReadIndexDescriptor(const std::string& path, const TableSchema& schema, IndexDescriptor* descriptor)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // One byte more than the limit is requested, so a file that is too long shows itself by
    // filling it.
    std::string text(kMaxDescriptor + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxDescriptor)
        return false;
    std::istringstream lines(text);
    std::string line;
    IndexDescriptor found;
    bool sawRecords = false;
    bool sawSize = false;
    std::ostringstream rebuilt;
    while (std::getline(lines, line)) {
        unsigned long long value = 0;
        if (sscanf(line.c_str(), "records %llu", &value) == 1 && value <= UINT32_MAX) {
            found.recordCount = uint32_t(value);
            sawRecords = true;
        } else if (sscanf(line.c_str(), "size %llu", &value) == 1) {
            found.tableSize = value;
            sawSize = true;
        }
    }
    // Everything but the stamp must be what this kind of table writes.
    if (!sawRecords || !sawSize || text != FormatIndexDescriptor(schema, found))
        return false;
    *descriptor = found;
    return true;
}

int WriteIndexDescriptor(const std::string& path, const TableSchema& schema, const IndexDescriptor& descriptor)
{
    std::string text = FormatIndexDescriptor(schema, descriptor);
    if (!files::ReplaceFileContents(path, text))
        return kListDbIoError;
    return kListDbOk;
}
