/*
 * Fetches a request by e-mail and carries it through to the broadcast queue, split over two
 * threads. Poll starts a worker that runs RunEmailPoll, which fetches, parses and extracts the
 * document without logging, and puts a reason into refusal when the request cannot go on. The
 * result is then posted back to the EmailIntake object's thread, where FinishEmailPoll logs it,
 * starts the broadcast and removes the temporary pages. Only then is m_running cleared and the
 * next poll possible.
 */
#include "shell/email/EmailIntake.h"

#include <filesystem>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/ProtectedSettings.h"
#include "outside/mail/MimeMessage.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/email/EmailBroadcast.h"

namespace {

// A sender's text on one log line: no control characters, a bounded length.
std::string LogSafe(const std::string& text)
{
    std::string out = text.substr(0, 255);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

void ReportFetchProblem(const Pop3Fetched& f)
{
    // A finished fetch with neither a message nor a failure text logs nothing, so polling an empty
    // mailbox leaves no line.
    if (f.result == Pop3Result::NoConnection)
        ReportEmail("E-mail: no connection to the mail server (" + f.failure + ").");
    else if (f.result == Pop3Result::LoginRefused)
        ReportEmail("E-mail: the mail server refused the user name or password.");
    else if (f.result == Pop3Result::Done && !f.hasMessage && !f.failure.empty())
        ReportEmail("E-mail: the message could not be fetched (" + f.failure + ").");
}

} // namespace

Pop3Account ConfiguredPop3Account()
{
    Pop3Account a;
    a.user = ReadIniString("Broadcast", "Username", "");
    a.password = ReadProtectedIniString("Broadcast", "Password", 255);
    a.server = ReadIniString("Broadcast", "Mailserver", "");
    return a;
}

EmailPollResult RunEmailPoll(const EmailIntakeSettings& settings, int faxConverting)
{
    EmailPollResult r;
    r.fetched = Pop3Fetch(settings.account, true, settings.limits);
    if (!r.fetched.hasMessage)
        return r;
    if (r.fetched.tooLarge) {
        // The shift turns bytes into whole megabytes: a limit of 10485760 reads as 10.
        r.refusal = "the message is larger than " + std::to_string(settings.limits.maxMessageBytes >> 20) + " MB";
        return r;
    }
    const MimeMessage message = ParseMimeMessage(r.fetched.message);
    // The raw text is no longer needed once parsed; dropping it keeps it from travelling on with
    // the result.
    r.fetched.message.clear();
    r.from = message.from;
    r.subject = message.subject;
    if (!ParseEmailSubject(message.subject, r.request)) {
        r.refusal = "the subject names no fax list ([g=...]) and no fax number ([f=...])";
        return r;
    }
    // An empty number is fine here, because the subject was accepted for its list names then.
    if (!r.request.faxNumber.empty() && !IsEmailFaxNumber(r.request.faxNumber)) {
        r.refusal = "the fax number holds characters that cannot be dialled";
        return r;
    }
    r.document = ExtractEmailDocument(message, { settings.emailFolder, faxConverting });
    // Copied up so that FinishEmailPoll has to test only r.refusal, whichever step refused.
    if (!r.document.ok)
        r.refusal = r.document.refusal;
    return r;
}

bool FinishEmailPoll(const EmailPollResult& r)
{
    ReportFetchProblem(r.fetched);
    if (!r.fetched.hasMessage)
        return false;
    ReportEmail("E-mail request from " + LogSafe(r.from) + ": " + LogSafe(r.subject));
    bool queued = false;
    if (!r.refusal.empty())
        ReportEmail("E-mail request refused: " + r.refusal + ".");
    else
        queued = StartEmailBroadcast(r.request, r.document);
    // The broadcast holds its own copy of the pages now.
    std::error_code ignored;
    // Must come after StartEmailBroadcast, which reads these files. A printout lives in its own
    // folder, removed whole; otherwise the document is a single file.
    if (!r.document.printJobFolder.empty())
        std::filesystem::remove_all(r.document.printJobFolder, ignored);
    else if (r.document.ok)
        std::filesystem::remove(r.document.path, ignored);
    MakeFirstQueuedCurrent();
    return queued;
}

EmailIntake::EmailIntake(QObject* owner)
    : QObject(owner)
{
}

EmailIntake::~EmailIntake()
{
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // even when its poll is long over.
    if (m_worker.joinable())
        m_worker.join();
}

bool EmailIntake::Poll(const EmailIntakeSettings& settings, std::function<void()> finished)
{
    // m_running has no lock: it is set here and cleared in the function posted to this object's
    // thread, so Poll must be called on that thread too.
    if (m_running)
        return false;
    {
        std::lock_guard lock(theApp.m_PortTableLock);
        if (!theApp.m_pPorts[0])
            return false;
    }
    // A worker that has finished stays joinable until joined, and assigning a new thread over it
    // would end the program.
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    // Read before the thread starts, so the worker gets the value as a copy and does not touch the
    // settings store for it.
    const int faxConverting = ReadIniInt("Methods_Settings", "Fax_Converting", 1);
    m_worker = std::thread([this, settings, faxConverting, finished = std::move(finished)] {
        EmailPollResult result = RunEmailPoll(settings, faxConverting);
        // With this as context the function runs on the object's thread, and Qt drops it if the
        // object is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result), finished] {
                FinishEmailPoll(result);
                // Cleared before the callback, so that finished may start the next poll itself.
                m_running = false;
                if (finished)
                    finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}
