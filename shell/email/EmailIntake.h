#pragma once

#include <functional>
#include <string>
#include <thread>

#include <QObject>
#include <QPointer>

#include "outside/mail/Pop3Client.h"
#include "shell/email/EmailDocument.h"
#include "shell/email/EmailSubject.h"

struct EmailIntakeSettings {
    Pop3Account account;
    std::string emailFolder; // <data folder>/EMAIL
    Pop3Limits limits;
};

// What the worker made of one poll, handed to the user-interface thread.
struct EmailPollResult {
    Pop3Fetched fetched;
    std::string from;
    std::string subject;
    EmailRequest request;
    std::string refusal; // "" when the request goes on to its broadcast
    EmailDocument document;
};

// The whole poll off the user-interface thread: fetch, decode, subject, document (text pages,
// TIFF, printout). Blocking.
EmailPollResult RunEmailPoll(const EmailIntakeSettings& settings, int faxConverting);

// The user-interface half: logs the request and builds its broadcast; true when one was queued.
bool FinishEmailPoll(const EmailPollResult& result);

// Reads [Broadcast] "Username", "Password" (kept sealed) and "Mailserver".
Pop3Account ConfiguredPop3Account();

// One poll at a time on a worker thread; finished runs on the owner's thread after the request
// was handled. The destructor waits for a running poll (its time limits bound the wait).
class EmailIntake : public QObject {
public:
    explicit EmailIntake(QObject* owner);
    ~EmailIntake() override;

    // False (and nothing started) while a poll runs or when slot 0 of the port table is empty.
    bool Poll(const EmailIntakeSettings& settings, std::function<void()> finished);
    bool IsRunning() const { return m_running; }

private:
    std::thread m_worker;
    bool m_running = false;
};
