/*
 * Runs a private Dovecot process for a test and feeds its mailbox directly through the file
 * system. The constructor builds a temporary tree with the Maildir and password file, then calls
 * Start until a server answers, at most five times. Each start picks a port, writes a new
 * configuration, forks the server and polls the port. The process id is the shared state: above
 * zero means running, and the destructor uses it to stop the server before deleting the tree.
 */
#include "DovecotServer.h"

#include "FreePort.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Tests readiness by a real TCP connect to the loopback address; the connection is closed at once
// and no POP3 is spoken.
bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Dovecot's own output goes to a file of the test, never to the test's stdout/stderr: a server
// left holding those would keep ctest waiting on its pipe. The child dies with the test, however
// the test ends (a sanitizer's exit or a signal runs no destructor).
pid_t SpawnDovecot(const std::string& conf, const std::string& outputPath)
{
    // Read before the fork so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl. If it died earlier, the child
    // has been given another parent and leaves here.
    if (::getppid() != parent)
        ::_exit(127);
    // Append mode keeps the output of earlier start attempts in the same file.
    int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (output < 0)
        output = ::open("/dev/null", O_WRONLY);
    const int input = ::open("/dev/null", O_RDONLY);
    if (output < 0 || input < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0)
        ::_exit(127);
    ::close_range(3, ~0U, 0);
    ::execlp("dovecot", "dovecot", "-F", "-c", conf.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// SIGTERM lets Dovecot stop its own processes; one that does not stop in time is killed.
void StopDovecot(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // waitpid gives 0 while the child still runs. Any other result, reaped or no such child, ends
    // the wait.
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

DovecotServer::DovecotServer(const std::string& user, const std::string& password)
{
    // mkdtemp replaces the X's in place, so this must be a writable array. It creates the folder
    // with mode 0700; the chmod after it lets the other accounts Dovecot runs under enter.
    char pattern[] = "/tmp/sendwell-dovecot-XXXXXX";
    m_dir = ::mkdtemp(pattern);
    ::chmod(m_dir.c_str(), 0755);
    m_maildir = m_dir + "/home/" + user + "/Maildir";
    for (const char* sub : { "new", "cur", "tmp" })
        fs::create_directories(m_maildir + "/" + sub);
    // The empty fields would hold uid, gid and home, which the static userdb in the configuration
    // supplies. The temporary stream closes at the end of the statement, so the file is complete
    // before the server reads it.
    std::ofstream(m_dir + "/passwd") << user << ":{PLAIN}" << password << "::::::\n";
    // As root the mail runs as Dovecot's own user (it refuses uid 0); otherwise as the caller.
    m_mailUid = ::geteuid();
    m_mailGid = ::getegid();
    if (m_mailUid == 0)
        if (const passwd* pw = ::getpwnam("dovecot")) {
            m_mailUid = pw->pw_uid;
            m_mailGid = pw->pw_gid;
        }
    // A port taken between its choice and Dovecot's bind is tried again with another.
    for (int attempt = 0; attempt < 5 && !Running(); ++attempt)
        Start();
}

bool DovecotServer::Start()
{
    m_port = FreeLoopbackPort();
    const bool root = ::geteuid() == 0;
    const passwd* self = ::getpwuid(::geteuid());
    // Without root Dovecot cannot switch accounts, so the caller's own name is used for both
    // roles.
    const std::string internalUser = root ? "dovecot" : self->pw_name;
    const std::string loginUser = root ? "dovenull" : self->pw_name;
    fs::create_directories(m_dir + "/run");
    fs::create_directories(m_dir + "/state");
    // Rewritten on each attempt because the port changes. The empty chroot settings keep those
    // services from a chroot call, which needs root.
    std::ofstream(m_dir + "/dovecot.conf")
        << "base_dir = " << m_dir << "/run\n"
        << "state_dir = " << m_dir << "/state\n"
        << "log_path = " << m_dir << "/dovecot.log\n"
        << "protocols = pop3\nlisten = 127.0.0.1\nssl = no\n"
        << "disable_plaintext_auth = no\nauth_mechanisms = plain\n"
        << "default_internal_user = " << internalUser << "\n"
        << "default_login_user = " << loginUser << "\n"
        << "first_valid_uid = 1\n"
        << "service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n"
        << "    port = " << m_port << "\n  }\n  chroot =\n}\n"
        << "service anvil {\n  chroot =\n}\n"
        << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << m_dir << "/passwd\n}\n"
        << "userdb {\n  driver = static\n  args = uid=" << m_mailUid << " gid=" << m_mailGid << " home=" << m_dir
        << "/home/%u\n}\n"
        << "mail_location = maildir:" << m_dir << "/home/%u/Maildir\n";
    // Sets mode 0644 whatever the umask was, so that a Dovecot process under another account can
    // read the password file.
    if (root)
        fs::permissions(m_dir + "/passwd",
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const std::string conf = m_dir + "/dovecot.conf";
    const pid_t pid = SpawnDovecot(conf, m_dir + "/dovecot.out");
    if (pid < 0)
        return false;
    m_pid = pid;
    // Waits up to about 5 seconds: 100 rounds of 50 ms.
    for (int i = 0; i < 100; ++i) {
        if (Accepts(m_port))
            return true;
        int status = 0;
        // The server has exited by itself, for example because the port was taken, so further
        // polling is pointless.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    StopDovecot(m_pid);
    // Makes Running() false again, which lets the constructor try another port.
    m_pid = -1;
    return false;
}

DovecotServer::~DovecotServer()
{
    if (m_pid > 0)
        StopDovecot(m_pid);
    // With an error code remove_all reports failures there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

void DovecotServer::Deliver(const std::string& message)
{
    // Maildir names sort by their time part; a counter keeps the order of delivery.
    const std::string name = std::to_string(1700000000 + m_delivered++) + ".M1P1.sendwell-test";
    // The message is written in tmp and then renamed into new, as Maildir asks, so the server
    // never sees half a message.
    const std::string tmp = m_maildir + "/tmp/" + name;
    std::ofstream(tmp, std::ios::binary) << message;
    const std::string final = m_maildir + "/new/" + name;
    fs::rename(tmp, final);
    // Hands the tree to the mail account, since a test run as root creates files that account
    // could not move or delete. The iterator does not yield its starting folder, hence the
    // separate call after the loop.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir + "/home"))
        (void)::chown(entry.path().c_str(), m_mailUid, m_mailGid);
    (void)::chown((m_dir + "/home").c_str(), m_mailUid, m_mailGid);
}

// Counts both folders because a mail server moves messages from new to cur once it has seen them;
// tmp holds only unfinished deliveries.
int DovecotServer::MessageCount() const
{
    int n = 0;
    for (const char* sub : { "/new", "/cur" })
        for (const auto& entry : fs::directory_iterator(m_maildir + sub))
            n += entry.is_regular_file() ? 1 : 0;
    return n;
}

std::string DovecotServer::Log() const
{
    std::stringstream s;
    // Empty files are skipped: inserting an empty buffer sets the stream's fail state, and the
    // next file's text would then be lost.
    for (const char* name : { "/dovecot.log", "/dovecot.out" })
        if (std::ifstream in(m_dir + name); in && in.peek() != EOF)
            s << in.rdbuf();
    return s.str();
}
