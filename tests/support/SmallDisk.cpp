/*
 * Holds a size-limited tmpfs mounted for the object's life, and ties Fill to Free through a
 * running count of filler files.
 */
#include "tests/support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// mkdir's result is not looked at: a folder that already exists will do, and a missing one makes
// mount fail, which m_why then records.
SmallDisk::SmallDisk(std::string path, long bytes)
    : m_path(std::move(path))
{
    ::mkdir(m_path.c_str(), 0755);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0)
        m_mounted = true;
    else
        m_why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH lets the unmount succeed even while a file in it is still open.
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
}

void SmallDisk::Fill()
{
    // Page by page, then byte by byte into the last page, so not one byte is left.
    std::vector<char> block(4096, 'x');
    for (const size_t chunk : { block.size(), size_t { 1 } }) {
        const std::string filler = m_path + "/filler" + std::to_string(m_fillers++);
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The count has already gone up here, so Free also tries this name; unlinking a missing
        // file does no harm.
        if (fd < 0)
            return;
        while (::write(fd, block.data(), chunk) > 0) { }
        ::close(fd);
    }
}

void SmallDisk::Free()
{
    for (int n = 0; n < m_fillers; ++n)
        ::unlink((m_path + "/filler" + std::to_string(n)).c_str());
    m_fillers = 0;
}
