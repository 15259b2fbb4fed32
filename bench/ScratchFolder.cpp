/*
 * Makes a uniquely named folder under /tmp and copies its path into a fixed static table, since a
 * signal handler cannot safely use the object's std::string. The destructor removes the folder in
 * the normal case; the handler walks the table otherwise.
 */
#include "bench/ScratchFolder.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A folder made while all 16 slots are taken still works, but then only its destructor removes it.
constexpr int kSlots = 16;
constexpr size_t kPathSize = 512;
// Filled before a slot is marked used, so the signal handler reads only finished paths.
char g_paths[kSlots][kPathSize];
volatile std::sig_atomic_t g_used[kSlots];

// Only async-signal-safe calls: rm in a child process, then the signal's own ending.
void RemoveAllAndEnd(int signal)
{
    for (int i = 0; i < kSlots; ++i) {
        if (!g_used[i])
            continue;
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/rm", "rm", "-rf", "--", g_paths[i], static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child > 0)
            ::waitpid(child, nullptr, 0);
    }
    // The default action comes back first, so the raised signal ends the process instead of
    // entering this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallHandlers()
{
    static const bool installed = [] {
        for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL })
            std::signal(signal, RemoveAllAndEnd);
        return true;
    }();
    (void)installed;
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& prefix)
{
    InstallHandlers();
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // Equality is refused too, because the terminating zero needs the last byte of the slot.
    if (pattern.size() >= kPathSize || !::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder " + pattern);
    m_path = pattern;
    m_slot = -1;
    for (int i = 0; i < kSlots && m_slot < 0; ++i)
        if (!g_used[i]) {
            std::memcpy(g_paths[i], m_path.c_str(), m_path.size() + 1);
            g_used[i] = 1;
            m_slot = i;
        }
}

ScratchFolder::~ScratchFolder()
{
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
    if (m_slot >= 0)
        g_used[m_slot] = 0;
}
