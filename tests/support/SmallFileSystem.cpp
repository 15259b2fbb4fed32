/*
 * Mounts a size-limited tmpfs on a folder it creates, can turn it read-only in place, and detaches
 * it at the end of the object's life.
 */
#include "tests/support/SmallFileSystem.h"

#include <sys/mount.h>

#include <filesystem>

SmallFileSystem::SmallFileSystem(const std::string& folder, size_t bytes)
    : m_folder(folder.back() == '/' ? folder : folder + "/")
{
    std::filesystem::create_directories(m_folder);
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    m_mounted = mount("sendwell-test", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

bool SmallFileSystem::MakeReadOnly()
{
    // A remount replaces the mount's flags, so nosuid and nodev are given again beside read-only.
    return m_mounted
        && mount("sendwell-test", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
        == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        umount2(m_folder.c_str(), MNT_DETACH);
}
