/*
 * Reads whole files into memory and puts finished files in place, turning system failures into the
 * layer's last error. A read checks the opened file's kind and size before it makes a buffer of
 * that size and fills it through TransferAll. The two write paths leave the replacing to the
 * files:: helpers and call WriteFailure only when those report a failure.
 */
#include "outside/imaging/FileBytes.h"

#include "outside/imaging/ImagingError.h"

#include <cerrno>
#include <cstring>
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
        // A count of 0 is the end of the file; stopping on it keeps the loop from spinning when
        // fewer than size bytes exist.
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
    // Asking the open descriptor rather than the path makes the answers hold for the very file
    // that is read below.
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
    // The file may have become shorter since fstat, so only the bytes that really arrived are
    // kept.
    bytes.resize(done);
    return true;
}

namespace {

// The result is false in every case, so callers can write "succeeded || WriteFailure(...)" and
// return that.
bool WriteFailure(const std::string& path, int error)
{
    return Fail(ImagingError::CannotWrite, "Cannot write the file " + path + ": " + std::strerror(error));
}

} // namespace

bool ReplaceWithTemporary(files::PendingFile& temporary, const std::string& path)
{
    return temporary.Replace() || WriteFailure(path, temporary.Error());
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    int error = 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return files::ReplaceFileContents(path, text, &error) || WriteFailure(path, error);
}

} // namespace imaging
