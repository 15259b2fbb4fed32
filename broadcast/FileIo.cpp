/*
 * File helpers that report failure through their return value and leave the message to the caller.
 * CopyFileNew reads the whole source into memory before it creates the copy.
 */
#include "broadcast/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is no failure: if 60 of 100 bytes are taken, the next turn sends the other
        // 40.
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool AppendToFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes);
    // close comes first in the test, so the descriptor is released even after a failed write, and
    // its own error counts too.
    return ::close(fd) == 0 && written;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes.clear();
    // Read into room for the whole file: a big log is not copied again each time it grows.
    struct stat st { };
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool CopyFileNew(const std::string& from, const std::string& to)
{
    std::string bytes;
    return ReadWholeFile(from, bytes) && files::CreateFileContents(to, bytes);
}

bool FileExists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

std::string MakeUniqueFolder(const std::string& base)
{
    std::string folder = base;
    for (int n = 2; n < 10000; ++n) {
        // mkdir tests and creates in one step, so two callers cannot be given the same folder.
        if (::mkdir(folder.c_str(), 0755) == 0)
            return folder;
        // Only a taken name is worth another try; a missing parent, for instance, ends the search.
        if (errno != EEXIST)
            return "";
        folder = base + "_" + std::to_string(n);
    }
    return "";
}
