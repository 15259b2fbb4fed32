#include "outside/imaging/FileBytes.h"

#include "outside/imaging/ImagingError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// Runs a read or write until size bytes have moved, resuming after signals; gives the count
// that moved before the end of the file or an error.
template <class Transfer> std::size_t TransferAll(std::size_t size, Transfer transfer)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return done;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(
            errno == ENOENT ? ImagingError::FileNotFound : ImagingError::CannotOpen, "Cannot open the file " + path);
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(ImagingError::CannotOpen, "Not a readable file: " + path);
    }
    if (std::size_t(st.st_size) > kMaxImageFileBytes) {
        ::close(fd);
        return Fail(ImagingError::TooLarge, "The file is too large: " + path);
    }
    bytes.resize(std::size_t(st.st_size));
    const std::size_t done
        = TransferAll(bytes.size(), [&](std::size_t at) { return ::read(fd, bytes.data() + at, bytes.size() - at); });
    ::close(fd);
    bytes.resize(done);
    return true;
}

std::string TemporarySiblingPath(const std::string& path)
{
    static std::atomic<unsigned> counter { 0 };
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

bool ReplaceWithTemporary(const std::string& temporary, const std::string& path)
{
    // The new file's bytes reach the disk before its name replaces the old file.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Fail(ImagingError::CannotWrite, "Cannot replace the file " + path);
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string temporary = TemporarySiblingPath(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail(ImagingError::CannotWrite, "Cannot create the file " + path);
    const bool written = TransferAll(bytes.size(), [&](std::size_t at) {
        return ::write(fd, bytes.data() + at, bytes.size() - at);
    }) == bytes.size();
    if (::close(fd) != 0 || !written) {
        std::remove(temporary.c_str());
        return Fail(ImagingError::CannotWrite, "Cannot write the file " + path);
    }
    return ReplaceWithTemporary(temporary, path);
}

} // namespace imaging
