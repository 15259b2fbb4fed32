/*
 * Fetches the first message of a POP3 mailbox over a non-blocking socket, with poll before each
 * send and receive. Pop3Session carries the connection, the bytes received but not yet used, and
 * the first-hand reason of a failure; Exchange runs the command sequence on top of it. Each
 * command must have its reply read before the next is sent, or later replies would be matched to
 * the wrong command. Pop3Fetch and Pop3TestLogin each use a session for one exchange, and its
 * destructor closes the socket.
 */
#include "outside/mail/Pop3Client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReceiveBlock = 4096;
// Tested before each further receive, not on the finished line, so m_pending can pass it by up to
// one receive block before ReadLine gives up.
constexpr std::size_t kMaxReplyLine = 4096;

// Used for reply codes, so "+ok" and "+OK" count alike; a text shorter than the prefix does not
// match.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// One connection with the exchange's deadline; every wait is bounded by both limits.
class Pop3Session {
public:
    // The exchange's time starts here, before Connect. Only a reference to the limits is kept, so
    // they must outlive the session.
    Pop3Session(const Pop3Limits& limits)
        : m_limits(limits)
        , m_deadline(Clock::now() + std::chrono::milliseconds(limits.exchangeMs))
    {
    }
    ~Pop3Session()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Connect(const std::string& server);
    bool Send(const std::string& line);
    // One reply line (CR LF dropped); false on time-out, a closed connection or an error.
    bool ReadLine(std::string& line);
    // The multi-line body after a +OK, to the "." line; false when it ended early (what was
    // read is kept).
    bool ReadMultiLine(std::string& body, bool& tooLarge);
    const std::string& Failure() const { return m_failure; }

private:
    int WaitMs(int limitMs) const;
    bool Fill(); // one receive into m_pending

    const Pop3Limits& m_limits;
    Clock::time_point m_deadline;
    int m_fd = -1;
    // Holds bytes past the last line handed out. One receive may bring the end of one reply and
    // the start of the next, so both readers take from here first and must leave the rest in
    // place.
    std::string m_pending;
    std::string m_failure;
};

// Gives the smaller of the step's limit and the time left: with 5000 ms left and a limit of 30000
// the wait is 5000. A passed deadline gives 0, because poll would take a negative value as "wait
// for ever".
int Pop3Session::WaitMs(int limitMs) const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
    return int(std::max<long long>(0, std::min<long long>(left, limitMs)));
}

bool Pop3Session::Connect(const std::string& server)
{
    std::string host;
    int port = 0;
    if (!SplitMailServer(server, host, port)) {
        m_failure = "no mail server";
        return false;
    }
    addrinfo hints {};
    // IPv4 only, and only the first address found is tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        m_failure = "the mail server's name was not found";
        return false;
    }
    m_fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool connected = false;
    if (m_fd >= 0) {
        if (::connect(m_fd, found->ai_addr, found->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            // On a non-blocking socket, connect normally reports EINPROGRESS and finishes later.
            // The socket also becomes writable when the attempt fails, so SO_ERROR has to be read
            // to tell success from refusal.
            pollfd p { m_fd, POLLOUT, 0 };
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::poll(&p, 1, WaitMs(m_limits.connectMs)) == 1
                && ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::freeaddrinfo(found);
    if (!connected)
        m_failure = "no connection to the mail server";
    return connected;
}

bool Pop3Session::Send(const std::string& line)
{
    // The caller passes the command without its line end, which is added here.
    const std::string bytes = line + "\r\n";
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p { m_fd, POLLOUT, 0 };
        if (::poll(&p, 1, WaitMs(m_limits.replyMs)) != 1) {
            m_failure = "the mail server did not take a command in time";
            return false;
        }
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error return instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            m_failure = "the connection to the mail server broke";
            return false;
        }
        sent += std::size_t(n);
    }
    return true;
}

bool Pop3Session::Fill()
{
    pollfd p { m_fd, POLLIN, 0 };
    if (::poll(&p, 1, WaitMs(m_limits.replyMs)) != 1) {
        m_failure = "the mail server did not answer in time";
        return false;
    }
    char block[kReceiveBlock];
    const ssize_t n = ::recv(m_fd, block, sizeof block, 0);
    // 0 is an orderly close by the server and a negative value an error; both end the exchange
    // with the same text.
    if (n <= 0) {
        m_failure = "the mail server closed the connection";
        return false;
    }
    m_pending.append(block, std::size_t(n));
    return true;
}

bool Pop3Session::ReadLine(std::string& line)
{
    std::size_t end;
    // The search covers all that is pending, so a CR at the end of one block and an LF at the
    // start of the next are still found as a pair.
    while ((end = m_pending.find("\r\n")) == std::string::npos) {
        if (m_pending.size() > kMaxReplyLine) {
            m_failure = "the mail server's reply is too long";
            return false;
        }
        if (!Fill())
            return false;
    }
    line.assign(m_pending, 0, end);
    // The 2 drops the CR LF itself. With "+OK 1 200", CR LF and "ab" pending, the line is "+OK 1
    // 200" and "ab" stays for the next read.
    m_pending.erase(0, end + 2);
    return true;
}

bool Pop3Session::ReadMultiLine(std::string& body, bool& tooLarge)
{
    // Lines are taken whole, so the terminator and dot-stuffing are seen at line starts only.
    for (;;) {
        std::size_t start = 0;
        std::size_t end;
        while ((end = m_pending.find("\r\n", start)) != std::string::npos) {
            const char* line = m_pending.data() + start;
            const std::size_t length = end - start;
            if (length == 1 && line[0] == '.') {
                m_pending.erase(0, end + 2);
                return true;
            }
            // A sender doubles a dot that begins a line, so "..a" becomes ".a" here. A line with a
            // single leading dot and more text is kept as it came.
            const std::size_t skip = length >= 2 && line[0] == '.' && line[1] == '.' ? 1 : 0;
            // Once over the limit, lines are still read but no longer stored, so that the
            // terminator is reached and the connection stays in step for the commands that follow.
            // The flag is only ever set here, so the caller passes it in as false.
            if (body.size() + length + 2 > m_limits.maxMessageBytes)
                tooLarge = true;
            if (!tooLarge)
                body.append(line + skip, length - skip).append("\r\n");
            start = end + 2;
        }
        // Drops the finished lines in one go and keeps an incomplete last line, which the next
        // receive continues.
        m_pending.erase(0, start);
        if (!Fill())
            return false;
    }
}

// The server's greeting, unless it is a refusal.
bool Greeted(Pop3Session& s)
{
    std::string reply;
    return s.ReadLine(reply) && !StartsWithNoCase(reply, "-ERR");
}

// USER and PASS, each answered by something other than a refusal.
bool LoggedIn(Pop3Session& s, const Pop3Account& account)
{
    std::string reply;
    // PASS goes out only after USER was accepted, so a refused user name ends the login without
    // sending the password.
    for (const std::string& command : { "USER " + account.user, "PASS " + account.password })
        if (!s.Send(command) || !s.ReadLine(reply) || reply.empty() || StartsWithNoCase(reply, "-ERR"))
            return false;
    return true;
}

// Done alone does not mean that a message was fetched: a refused greeting or a connection lost
// around LIST or RETR returns it too, so callers must look at hasMessage. LoginRefused also covers
// a connection that broke during USER or PASS; then the session's failure text is set, which a
// plain refusal leaves empty.
Pop3Result Exchange(Pop3Session& s, const Pop3Account& account, bool deleteAfter, Pop3Fetched& out)
{
    if (!Greeted(s))
        return Pop3Result::Done;
    if (!LoggedIn(s, account))
        return Pop3Result::LoginRefused;
    std::string reply;
    if (!s.Send("LIST 1") || !s.ReadLine(reply))
        return Pop3Result::Done;
    // The blank after the 1 is part of the test: "+OK 1 1205" passes, "+OK 10 1205" does not. Any
    // other reply is taken as an empty mailbox, and the session is closed politely.
    if (StartsWithNoCase(reply, "-ERR") || reply.find("+OK 1 ") == std::string::npos) {
        if (s.Send("QUIT"))
            s.ReadLine(reply);
        return Pop3Result::NoMessage;
    }
    if (!s.Send("RETR 1") || !s.ReadLine(reply) || !StartsWithNoCase(reply, "+OK"))
        return Pop3Result::Done;
    // A message cut off by the server is neither handled nor deleted: it comes again whole.
    out.hasMessage = s.ReadMultiLine(out.message, out.tooLarge);
    // hasMessage says only that the terminator came, so a message over the size limit passes here
    // as well and is deleted too when deleteAfter is set.
    if (!out.hasMessage)
        return Pop3Result::Done;
    // Only a message read to its end is deleted: a broken transfer stays on the server.
    if (deleteAfter && s.Send("DELE 1"))
        s.ReadLine(reply);
    // In POP3 the server carries out a DELE only on QUIT; a connection dropped before that leaves
    // the message in the mailbox.
    if (s.Send("QUIT"))
        s.ReadLine(reply);
    return Pop3Result::Done;
}

} // namespace

// On false, host and port may hold leftovers: "host:" leaves the whole text in host and 110 in
// port. Use them only after true.
bool SplitMailServer(const std::string& server, std::string& host, int& port)
{
    host = server;
    port = 110;
    const std::size_t colon = server.rfind(':');
    if (colon != std::string::npos) {
        const std::string digits = server.substr(colon + 1);
        // At most five digits keeps stoi from overflowing; a value such as 70000 gets through here
        // and is refused by the range test at the end.
        if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            return false;
        port = std::stoi(digits);
        host = server.substr(0, colon);
    }
    return !host.empty() && port >= 1 && port <= 65535;
}

Pop3Fetched Pop3Fetch(const Pop3Account& account, bool deleteAfter, const Pop3Limits& limits)
{
    Pop3Fetched out;
    Pop3Session session(limits);
    // The result stays at its initial NoConnection when this fails.
    if (!session.Connect(account.server)) {
        out.failure = session.Failure();
        return out;
    }
    out.result = Exchange(session, account, deleteAfter, out);
    // Copied even after success: a failed QUIT sets a text although the message is complete, so
    // hasMessage, not an empty failure, decides.
    out.failure = session.Failure();
    // Drops the part stored before the limit was passed, so a truncated message is not taken for a
    // whole one.
    if (out.tooLarge)
        out.message.clear();
    return out;
}

bool Pop3TestLogin(const Pop3Account& account, const Pop3Limits& limits)
{
    Pop3Session s(limits);
    if (!s.Connect(account.server) || !Greeted(s) || !LoggedIn(s, account))
        return false;
    // The login has already been proven, so neither the sending of QUIT nor its reply affects the
    // result.
    s.Send("QUIT");
    return true;
}
