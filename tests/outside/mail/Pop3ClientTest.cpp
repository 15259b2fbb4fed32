/*
 * Runs the POP3 client against two kinds of server. DovecotServer holds a real mailbox, so the
 * tests can count what is left after fetching, deleting or a refused login. ScriptedServer sends
 * fixed bytes and then stays silent, which forces the client to end by its own time limits. The
 * result code alone does not say whether a message arrived; hasMessage, tooLarge and message have
 * to be read with it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "outside/mail/Pop3Client.h"
#include "tests/support/DovecotServer.h"
#include "tests/support/FreePort.h"

namespace {

// A server that accepts one connection, sends its bytes and then neither speaks nor closes
// until the test ends.
class ScriptedServer {
public:
    // The socket is already listening when the constructor returns, so a client may connect at
    // once, even before the thread reaches accept. The thread captures its own copy of the bytes.
    explicit ScriptedServer(std::string bytes)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // No port is set, so the system picks a free one at bind, and getsockname then tells
        // which.
        socklen_t length = sizeof a;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 1);
        m_thread = std::thread([this, bytes] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            // Accept also fails when the destructor shuts the socket down before a client came,
            // and the thread then simply ends.
            if (fd < 0)
                return;
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            // Keeping the connection open is the point: the client sees silence, not an end of the
            // stream, and has to give up by itself.
            while (!m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::close(fd);
        });
    }
    // The order matters. The flag ends the waiting loop and the shutdown wakes a pending accept;
    // without them join would wait forever.
    ~ScriptedServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_listen = -1;
    int m_port = 0;
    // Written by the thread that destroys the server and read by the server's own thread, hence
    // atomic.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Half a second for one reply and three seconds for the exchange keep the silent-server cases
// short and below the four seconds they are allowed.
Pop3Limits QuickLimits()
{
    Pop3Limits l;
    l.connectMs = 2000;
    l.replyMs = 500;
    l.exchangeMs = 3000;
    return l;
}

TEST(Pop3Client, SplitsServerAndPort)
{
    struct Case {
        const char* value;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        { "mail.example.com", true, "mail.example.com", 110 },
        { "10.0.0.5:2110", true, "10.0.0.5", 2110 },
        { "", false, "", 110 },
        { ":110", false, "", 110 },
        { "host:", false, "host:", 110 },
        { "host:99999", false, "host", 99999 },
        { "host:12ab", false, "host:12ab", 110 },
    };
    for (const Case& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(SplitMailServer(c.value, host, port), c.ok) << c.value;
        // Host and port are compared only for accepted values. What a refused value leaves in them
        // is not part of the rule.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(Pop3Client, FetchesUnstuffsAndDeletesTheFirstMessage)
{
    DovecotServer server("fax", "s3cret");
    ASSERT_TRUE(server.Running()) << server.Log();
    // Dovecot stuffs lines that begin with a dot; the client gives back the stored lines.
    server.Deliver("From: a@example.com\r\nSubject: one\r\n\r\n.x\r\nend..\r\n.\r\n..\r\n");
    server.Deliver("From: b@example.com\r\nSubject: two\r\n\r\nsecond\r\n");
    const Pop3Account account { "fax", "s3cret", server.Address() };

    // With false the message stays on the server, so both are still there afterwards.
    Pop3Fetched kept = Pop3Fetch(account, false);
    ASSERT_EQ(kept.result, Pop3Result::Done) << kept.failure;
    ASSERT_TRUE(kept.hasMessage);
    EXPECT_EQ(kept.message, "From: a@example.com\r\nSubject: one\r\n\r\n.x\r\nend..\r\n.\r\n..\r\n");
    EXPECT_EQ(server.MessageCount(), 2);

    // A fetch takes the first message in the mailbox. "Subject: two" can only come up in the
    // second round because the first round deleted the message before it.
    for (const char* subject : { "Subject: one", "Subject: two" }) {
        Pop3Fetched f = Pop3Fetch(account, true);
        ASSERT_TRUE(f.hasMessage) << f.failure;
        EXPECT_NE(f.message.find(subject), std::string::npos);
    }
    EXPECT_EQ(server.MessageCount(), 0);
    Pop3Fetched empty = Pop3Fetch(account, true);
    // An empty mailbox has a result of its own, so a caller can tell it from a failed connection
    // or login.
    EXPECT_EQ(empty.result, Pop3Result::NoMessage);
    EXPECT_FALSE(empty.hasMessage);
}

TEST(Pop3Client, LoginTestAndWrongPassword)
{
    DovecotServer server("fax", "s3cret");
    ASSERT_TRUE(server.Running()) << server.Log();
    server.Deliver("Subject: kept\r\n\r\nx\r\n");
    EXPECT_TRUE(Pop3TestLogin({ "fax", "s3cret", server.Address() }));
    EXPECT_FALSE(Pop3TestLogin({ "fax", "wrong", server.Address() }));
    // Deletion is asked for here, but a refused login must leave the message where it is. The
    // count of 1 also shows that the login tests removed nothing.
    const Pop3Fetched f = Pop3Fetch({ "fax", "wrong", server.Address() }, true);
    EXPECT_EQ(f.result, Pop3Result::LoginRefused);
    EXPECT_EQ(server.MessageCount(), 1);
}

TEST(Pop3Client, OversizedMessageIsDroppedAndDeleted)
{
    DovecotServer server("fax", "pw");
    ASSERT_TRUE(server.Running()) << server.Log();
    std::string big = "Subject: big [f=5550100]\r\n\r\n";
    const std::string line(998, 'A');
    // Each line adds 1000 bytes with its line end, so the message grows just past 50 MiB, against
    // the limit of 1 MiB set below.
    while (big.size() < (50u << 20))
        big += line + "\r\n";
    server.Deliver(big);
    Pop3Limits limits;
    limits.maxMessageBytes = 1u << 20;
    const Pop3Fetched f = Pop3Fetch({ "fax", "pw", server.Address() }, true, limits);
    EXPECT_TRUE(f.hasMessage) << f.failure;
    // The message is reported as present but too large, with no text, and is still deleted. Left
    // in place, it would be the first message again at the next fetch.
    EXPECT_TRUE(f.tooLarge);
    EXPECT_TRUE(f.message.empty());
    EXPECT_EQ(server.MessageCount(), 0);
}

TEST(Pop3Client, BrokenAndSilentServersEndWithinTheLimits)
{
    const struct {
        const char* script;
        Pop3Result result;
    } cases[] = {
        { "", Pop3Result::Done }, // never answers
        { "+OK rea", Pop3Result::Done }, // half a greeting
        { "-ERR go away\r\n", Pop3Result::Done },
        { "+OK hi\r\n+OK\r\n", Pop3Result::LoginRefused }, // stops after USER
        { "+OK hi\r\n+OK\r\n+OK\r\n+OK 1 10\r\n+OK\r\nSubject: x\r\n\r\nhal", Pop3Result::Done },
    };
    // The last script answers the greeting, the login and the message count, then stops in the
    // middle of the message without the closing dot line. The expected result is still Done, and
    // only hasMessage shows that nothing was received.
    for (const auto& c : cases) {
        ScriptedServer server(c.script);
        const auto start = std::chrono::steady_clock::now();
        const Pop3Fetched f = Pop3Fetch({ "u", "p", server.Address() }, true, QuickLimits());
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(f.result, c.result) << c.script;
        EXPECT_FALSE(f.hasMessage) << c.script; // a cut-off message is not taken
        EXPECT_LT(took, std::chrono::seconds(4)) << c.script;
    }
}

TEST(Pop3Client, DeadServerIsNoConnection)
{
    // A port that was just found free, so nothing should be listening there and the connection is
    // refused.
    const int port = FreeLoopbackPort();
    const Pop3Fetched f = Pop3Fetch({ "u", "p", "127.0.0.1:" + std::to_string(port) }, true, QuickLimits());
    EXPECT_EQ(f.result, Pop3Result::NoConnection);
    EXPECT_FALSE(f.failure.empty());
    EXPECT_EQ(Pop3Fetch({ "u", "p", "" }, true).result, Pop3Result::NoConnection);
}

} // namespace
