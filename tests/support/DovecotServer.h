#pragma once

#include <string>

#include <sys/types.h>

// A private Dovecot POP3 server on a free loopback port, for one test: one passwd-file user,
// a Maildir the test fills by writing files, stopped by its pid. Made on the thread that runs the
// test: the server is killed when that thread ends.
class DovecotServer {
public:
    DovecotServer(const std::string& user, const std::string& password);
    ~DovecotServer();

    bool Running() const { return m_pid > 0; }
    int Port() const { return m_port; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Puts one message into the user's Maildir (new/), in the order of the calls.
    void Deliver(const std::string& message);
    int MessageCount() const;
    // Dovecot's log and anything it printed.
    std::string Log() const;

private:
    bool Start();

    std::string m_dir;
    std::string m_maildir;
    int m_port = 0;
    pid_t m_pid = -1;
    uid_t m_mailUid = 0;
    gid_t m_mailGid = 0;
    int m_delivered = 0;
};
