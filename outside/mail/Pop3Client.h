#pragma once

#include <cstddef>
#include <string>

// The small POP3 client of the e-mail intake: one mailbox, its first message. Blocking, with
// time limits on the connection, on every reply and on the whole exchange; run it off the
// user-interface thread. Replies are read as bytes, never as zero-terminated text.

struct Pop3Account {
    std::string user;
    std::string password;
    std::string server; // a host name or dotted IPv4 address, optionally followed by ":port"
};

struct Pop3Limits {
    int connectMs = 15000;
    int replyMs = 30000;
    int exchangeMs = 120000;
    std::size_t maxMessageBytes = 32u << 20; // a longer message is read to its end and dropped
};

enum class Pop3Result {
    Done = 0, // the message, if any, is in Pop3Fetched::message
    LoginRefused = 1,
    NoMessage = 2,
    NoConnection = 3,
};

struct Pop3Fetched {
    Pop3Result result = Pop3Result::NoConnection;
    bool hasMessage = false; // a message was read to its end
    bool tooLarge = false; // the message passed maxMessageBytes and was dropped
    std::string message; // without its RETR reply line and terminator, dot-stuffing undone
    std::string failure; // why the exchange stopped early ("" when it ran to its end)
};

// USER, PASS, LIST 1, RETR 1, then DELE 1 (with deleteAfter) and QUIT.
Pop3Fetched Pop3Fetch(const Pop3Account& account, bool deleteAfter, const Pop3Limits& limits = {});

// Connects and logs in; true when the user name and password were accepted.
bool Pop3TestLogin(const Pop3Account& account, const Pop3Limits& limits = {});

// The host and port of a "Mailserver" value (port 110 unless ":port" is given); false when the
// value is empty or its port is not a number from 1 to 65535.
bool SplitMailServer(const std::string& server, std::string& host, int& port);
