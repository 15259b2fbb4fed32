/*
 * Runs one fax port: a worker thread sets up the line and then makes the calls one at a time,
 * while other threads hand in a fax, abort, query or close through state guarded by m_mutex. Send
 * parks the fax in m_pending, Run takes it from there, RunCall drives the line through a Call
 * object, and Finish stores the result and posts the end event. The port accepts its next fax only
 * when that event's token is destroyed. Events are posted with m_mutex released.
 */
#include "outside/faxline/PortCore.h"

#include <cstring>

#include "outside/faxline/EventSink.h"
#include "outside/faxline/FaxJob.h"
#include "outside/faxline/PortWaker.h"

namespace {

// A dial-only fax waits this long for the program to abort it after its TERMINATE.
constexpr auto kDialOnlyAbortWait = std::chrono::seconds(60);

void CopyText(char* to, size_t size, const std::string& text)
{
    // Longer text is cut so that the terminator fits: ten characters into a field of 8 copy 7 and
    // put the zero at index 7. A size of 0 would wrap around, so the field must have room for at
    // least one character.
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

// Keeps the ended fax alive until its END OF FAX SEND was handled, and keeps the port from
// taking the next fax before then (the handler reads the port's session record).
struct EndOfSend {
    std::shared_ptr<TCFaxNormal> fax;
    // Weak, so an event still waiting does not keep the port alive; if the port is gone there is
    // nothing to release.
    std::weak_ptr<PortCore> port;
    ~EndOfSend()
    {
        if (auto core = port.lock())
            core->ReleaseAssignment();
    }
};

} // namespace

// What the line reports to and asks during one call. It lives on the stack of RunCall, so the line
// must not keep it after its Send returns.
class PortCore::Call : public CallControl {
public:
    explicit Call(PortCore& port)
        : m_port(port)
    {
    }

    // The state changes before the event is posted, so a handler that asks for the status already
    // finds PORT_DIALING.
    void Dialing() override
    {
        {
            std::lock_guard lock(m_port.m_mutex);
            m_port.m_state = PORT_DIALING;
        }
        dialled = true;
        m_port.PostPortEvent(CALYX_DIAL);
    }

    void FaxSessionStarted() override
    {
        {
            std::lock_guard lock(m_port.m_mutex);
            m_port.m_state = PORT_SENDING;
        }
        m_port.PostPortEvent(CALYX_START_OF_FAX_SEND);
    }

    void PageSent(int) override { }

    bool AbortRequested() const override
    {
        std::lock_guard lock(m_port.m_mutex);
        return m_port.m_abort;
    }

    // The sense is reversed here: WaitForAbort gives true on an abort, this gives true when the
    // time passed without one.
    bool WaitUnlessAborted(std::chrono::milliseconds time) override { return !m_port.WaitForAbort(time); }

    bool dialled = false;

private:
    PortCore& m_port;
};

PortCore::PortCore(std::string name, TEBoardType board, std::unique_ptr<FaxLine> line, LineOptions options, int id)
    : m_name(std::move(name))
    , m_board(board)
    , m_id(id)
    , m_line(std::move(line))
    , m_options(std::move(options))
{
    // Read once, before the worker exists, so that MakeSession never has to touch m_line, which
    // the worker uses and finally frees.
    m_lineText = m_line->DeviceText();
    m_session = MakeSession("Idle");
}

PortCore::~PortCore()
{
    // A thread cannot join itself, and destroying a std::thread that is still joinable ends the
    // program, so one of the two must happen.
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id())
            m_worker.detach();
        else
            m_worker.join();
    }
}

void PortCore::Start(const std::shared_ptr<TCCommPure>& handle)
{
    // Set before the thread starts, because PostPortEvent reads it without the lock. The port must
    // already be owned by a shared_ptr, or shared_from_this() throws.
    m_handle = handle;
    m_worker = std::thread(&PortCore::Run, this, shared_from_this());
}

bool PortCore::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

int PortCore::Close()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return FAXERR_BAD_PORT;
        m_open = false;
        // The shutdown flag ends the wait in Run and the abort flag cuts short a call. A fax still
        // pending is taken all the same and ends with TS_USER_ABORT, so it gets its end event too.
        m_shutdown = true;
        m_abort = true;
        m_state = PORT_CLOSED;
    }
    m_changed.notify_all();
    // The lock must be free by now: the worker takes m_mutex to finish its call, and joining it
    // under the lock would deadlock.
    if (m_worker.joinable()) {
        // A handler on the port's own thread may close it: the thread then ends by itself.
        if (m_worker.get_id() == std::this_thread::get_id())
            m_worker.detach();
        else
            m_worker.join();
    }
    std::lock_guard lock(m_mutex);
    CopyText(m_session.stateText, sizeof m_session.stateText, "Closed");
    return FAXERR_NONE;
}

int PortCore::Send(const std::shared_ptr<TCFaxNormal>& fax)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return FAXERR_BAD_PORT;
        if (m_setupFailed)
            return FAXERR_CONNECTION;
        if (!m_enabled)
            return FAXERR_PORT_DISABLED;
        // Stays set after the call itself is over, until ReleaseAssignment.
        if (m_assigned)
            return FAXERR_PORT_IN_USE;
        m_assigned = true;
        m_abort = false;
        // Stored under the same lock as the flags, so an Abort from here on finds a fax to act on.
        // A fax given while the line is still being set up waits here until Run reaches its loop.
        m_pending = fax;
    }
    // Shares the port's ownership: the port outlives the wake-up or is not woken.
    WakeSoon(std::shared_ptr<std::condition_variable>(shared_from_this(), &m_changed));
    return FAXERR_NONE;
}

int PortCore::Abort()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return FAXERR_BAD_PORT;
        // With no fax pending or running the request is dropped but still reported as a success.
        if (m_busy || m_pending)
            m_abort = true;
    }
    m_changed.notify_all();
    return FAXERR_NONE;
}

int PortCore::Status(TSPortStatus* status) const
{
    std::lock_guard lock(m_mutex);
    *status = {};
    CopyText(status->portName, sizeof status->portName, m_name);
    // Finish sets PORT_IDLE even when the port was closed during the call, so m_open has the last
    // word.
    status->state = m_open ? m_state : static_cast<int16_t>(PORT_CLOSED);
    status->faxAssigned = m_assigned ? 1 : 0;
    return FAXERR_NONE;
}

int PortCore::Session(TSSessionParameters* session) const
{
    std::lock_guard lock(m_mutex);
    *session = m_session;
    return FAXERR_NONE;
}

int PortCore::IsEnabled() const
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return FAXERR_BAD_PORT;
    return m_enabled ? 1 : 0;
}

int PortCore::Enable(bool enable)
{
    std::lock_guard lock(m_mutex);
    if (!m_open)
        return FAXERR_BAD_PORT;
    // A fax already pending or running goes on; only later calls of Send are refused. During a
    // call the text stays as it is, and Finish then chooses "Idle" or "Disabled".
    m_enabled = enable;
    if (!m_busy)
        CopyText(m_session.stateText, sizeof m_session.stateText, enable ? "Idle" : "Disabled");
    return FAXERR_NONE;
}

void PortCore::ReleaseAssignment()
{
    std::lock_guard lock(m_mutex);
    m_assigned = false;
}

// Takes no lock, since Finish calls it with m_mutex held and the mutex is not recursive. It reads
// only texts that stay fixed after construction.
TSSessionParameters PortCore::MakeSession(const char* state) const
{
    TSSessionParameters session;
    CopyText(session.portName, sizeof session.portName, m_name);
    CopyText(session.lineText, sizeof session.lineText, m_lineText);
    CopyText(session.stateText, sizeof session.stateText, state);
    return session;
}

void PortCore::PostPortEvent(int code)
{
    // When the handle is gone the event is dropped.
    auto handle = m_handle.lock();
    if (handle)
        PostCalyxEvent(code, handle.get(), handle);
}

bool PortCore::WaitForAbort(std::chrono::milliseconds time)
{
    std::unique_lock lock(m_mutex);
    // A wait of no time only looks: the condition variable would still put the thread to sleep.
    if (time <= std::chrono::milliseconds::zero())
        return m_abort;
    // The predicate keeps other notifications, such as the wake-up for a new fax, from ending the
    // wait early; on a time-out the result is m_abort as it stands then.
    return m_changed.wait_for(lock, time, [this] { return m_abort; });
}

void PortCore::Run(std::shared_ptr<PortCore> self)
{
    LineOptions options;
    {
        std::lock_guard lock(m_mutex);
        options = m_options;
    }
    // Runs outside the lock, so a slow device does not hold up Status or Send.
    const int setup = m_line->SetUp(options);
    if (setup != TS_SENT) {
        {
            std::lock_guard lock(m_mutex);
            // The thread goes on to its loop after a failure and waits there for Close, while Send
            // answers FAXERR_CONNECTION.
            m_setupFailed = true;
            m_session.terminationStatus = setup;
            m_session.lineStatus = setup;
        }
        PostPortEvent(CALYX_TERMINATE);
    }
    for (;;) {
        std::shared_ptr<TCFaxNormal> fax;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_shutdown || m_pending; });
            if (!m_pending)
                break;
            fax = std::move(m_pending);
            m_pending.reset();
            // Set under the same lock that empties m_pending, so Abort sees one or the other and
            // no request falls in between.
            m_busy = true;
            m_state = PORT_DIALING;
            CopyText(m_session.stateText, sizeof m_session.stateText, "Sending");
        }
        RunCall(fax, fax->job().TakeDocument());
    }
    // A closed port lets go of its device at once (a serial modem is unlocked for the next
    // open), while the port object itself stays valid for the events still naming it.
    m_line.reset();
    // The thread's own reference goes last, so a port whose final owner was this thread is
    // freed here (its destructor detaches the thread object).
    self.reset();
}

void PortCore::RunCall(std::shared_ptr<TCFaxNormal> fax, SendDocument document)
{
    const auto started = std::chrono::steady_clock::now();
    LineOptions options;
    {
        std::lock_guard lock(m_mutex);
        // A copy for the whole call: what Configure changes meanwhile counts from the next one.
        options = m_options;
    }
    Call call(*this);
    CallResult result;
    // An abort that came before the worker got here ends the fax without touching the line.
    if (call.AbortRequested())
        result = { TS_USER_ABORT, TS_USER_ABORT, 0 };
    else
        result = m_line->Send(document, options, call);

    if (document.pages.empty()) {
        // Dial only: the program answers the TERMINATE with an abort.
        {
            std::lock_guard lock(m_mutex);
            // Stored before the event, so its handler can read the result of the dialling from the
            // session record.
            m_session.terminationStatus = result.terminationStatus;
            m_session.lineStatus = result.lineStatus;
        }
        PostPortEvent(CALYX_TERMINATE);
        // If an abort already ended the call, the flag is still set and this returns at once.
        const bool aborted = WaitForAbort(kDialOnlyAbortWait);
        Finish(fax, aborted ? TS_USER_ABORT : result.terminationStatus, result, started);
        PostPortEvent(CALYX_TERMINATE);
        return;
    }
    // A call that failed before Dialing() has nothing to hang up.
    if (call.dialled)
        PostPortEvent(CALYX_HANGUP);
    Finish(fax, result.terminationStatus, result, started);
    if (result.terminationStatus == TS_NO_DIALTONE)
        PostPortEvent(CALYX_NO_DIALTONE);
}

void PortCore::Finish(const std::shared_ptr<TCFaxNormal>& fax, int status, const CallResult& result,
    std::chrono::steady_clock::time_point started)
{
    // For a dial-only fax this includes the wait for the program's abort, up to 60000 ms.
    const auto elapsed
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    TSSessionParameters session;
    {
        std::lock_guard lock(m_mutex);
        session = MakeSession(!m_open ? "Closed" : m_enabled ? "Idle" : "Disabled");
        session.terminationStatus = status;
        session.lineStatus = result.lineStatus;
        session.pagesSent = result.pagesSent;
        session.durationMs = static_cast<uint32_t>(elapsed.count());
        m_session = session;
        m_busy = false;
        // Cleared so that this abort does not hit the next fax. m_assigned is left set on purpose;
        // the token below clears it.
        m_abort = false;
        m_state = PORT_IDLE;
    }
    // Must come before the end event, whose handler may look up the outcome in the job.
    fax->job().SetOutcome(session);
    auto token = std::make_shared<EndOfSend>();
    token->fax = fax;
    token->port = weak_from_this();
    PostCalyxEvent(CALYX_END_OF_FAX_SEND, fax.get(), std::move(token));
}
