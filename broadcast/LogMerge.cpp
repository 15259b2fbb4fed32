/*
 * Joins log files into one destination. CheckSources first refuses sources that are missing, are
 * the destination itself or differ in structure; then the old content, when appending, and the
 * sources are copied in request order into a pending file. Replace is called only after every copy
 * has succeeded. An empty error in the result means success, and source -1 means that no single
 * source is to blame.
 */
#include "broadcast/LogMerge.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "outside/platform/SafeFile.h"

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// equivalent cannot match a destination that does not exist yet, so the normalised paths are
// compared as well.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

LogMergeResult Refuse(const std::string& error, int source)
{
    return { error, source };
}

// "[%s]" messages of the merge, filled with the name shown in the dialog.
std::string Named(const char* before, const std::string& name, const char* after)
{
    return std::string(before) + name + after;
}

// shownSources must be at least as long as sources, because both are read with the same index.
LogMergeResult CheckSources(const LogMergeRequest& r)
{
    // 0 means that no structure is known yet; the first file with fields sets it. Counts of 0, 12,
    // 12 pass, while 0, 12, 10 are refused at index 2.
    int expected = r.append ? CountLogFields(r.destination) : 0;
    for (size_t i = 0; i < r.sources.size(); ++i) {
        const std::string& source = r.sources[i];
        const std::string& shown = r.shownSources[i];
        std::error_code ec;
        if (!fs::is_regular_file(source, ec))
            return Refuse(Named("The [", shown, "] Log file does not exist."), int(i));
        if (SameFile(source, r.destination))
            return Refuse(
                Named("The [", shown, "] Log file must not be a the source and the destination at the same time."),
                int(i));
        const int count = CountLogFields(source);
        if (expected != 0 && count != 0 && count != expected)
            return Refuse("The structure of the Log files is different.", int(i));
        if (expected == 0)
            expected = count;
    }
    return {};
}

// Copies the whole file to the end of the pending destination.
bool AppendFileContents(files::PendingFile& destination, const std::string& source)
{
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    static constexpr size_t kBlock = 1 << 16;
    std::string block(kBlock, '\0');
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), kBlock);
        if (n < 0 && errno == EINTR)
            continue;
        // read gives 0 at the end of the file, the only exit that leaves ok true.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!destination.Write(std::string_view(block.data(), size_t(n)))) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

int CountLogFields(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return 0;
    // getline removes the newline, so it is counted back in: a first line of only "\r\n" measures
    // 2 and counts as having no fields.
    if (line.size() + (in.eof() ? 0 : 1) <= 2)
        return 0;
    // Two quotes make one field: "a","b" has four and gives 2.
    return int(std::count(line.begin(), line.end(), '"') / 2);
}

// With the data folder "/data", "/DATA/broadcasts/Job/x.log" is shown as "./Job/x.log". Upper
// keeps the length, so a position found in the upper-case copy also fits the original path.
std::string ShownLogPath(const std::string& path, const std::string& dataFolder)
{
    const std::string base = Upper(dataFolder + "/Broadcasts/");
    const size_t at = Upper(path).find(base);
    if (at == std::string::npos)
        return path;
    return "./" + path.substr(at + base.size());
}

LogMergeResult MergeLogFiles(const LogMergeRequest& request)
{
    if (LogMergeResult refused = CheckSources(request); !refused.error.empty())
        return refused;
    files::PendingFile pending(request.destination);
    const std::string openError = Named("Error opening the [", request.shownDestination, "] file.");
    if (!pending.IsOpen())
        return Refuse(openError, -1);
    std::error_code ec;
    // Appending to a destination that does not exist is allowed and simply starts with the first
    // source.
    if (request.append && fs::exists(request.destination, ec) && !AppendFileContents(pending, request.destination))
        return Refuse(openError, -1);
    for (const std::string& source : request.sources)
        if (!AppendFileContents(pending, source))
            return Refuse("Error merging Log files!", -1);
    if (!pending.Replace())
        return Refuse("Error merging Log files!", -1);
    return {};
}
