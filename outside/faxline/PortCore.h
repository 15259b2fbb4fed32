#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/PortBackend.h"

// One open port: its line, its worker thread (which runs the set-up and every call), its
// settings and its session record. A closed port stays as an inert object.
class PortCore : public std::enable_shared_from_this<PortCore> {
public:
    PortCore(std::string name, TEBoardType board, std::unique_ptr<FaxLine> line, LineOptions options, int id);
    ~PortCore();
    PortCore(const PortCore&) = delete;
    PortCore& operator=(const PortCore&) = delete;

    // Starts the worker; `handle` is the object events name.
    void Start(const std::shared_ptr<TCCommPure>& handle);

    const std::string& name() const { return m_name; }
    TEBoardType board() const { return m_board; }
    int id() const { return m_id; }

    bool IsOpen() const;
    int Close();
    int Send(const std::shared_ptr<TCFaxNormal>& fax);
    int Abort();
    int Status(TSPortStatus* status) const;
    int Session(TSSessionParameters* session) const;
    int IsEnabled() const;
    int Enable(bool enable);

    // Changes the options of the next call; FAXERR_BAD_PORT when closed.
    template <typename Change> int Configure(Change change)
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return FAXERR_BAD_PORT;
        change(m_options);
        return FAXERR_NONE;
    }

    // Called when the END OF FAX SEND of the last fax was handled.
    void ReleaseAssignment();

private:
    class Call;
    void Run(std::shared_ptr<PortCore> self);
    void RunCall(std::shared_ptr<TCFaxNormal> fax, SendDocument document);
    void Finish(const std::shared_ptr<TCFaxNormal>& fax, int status, const CallResult& result,
        std::chrono::steady_clock::time_point started);
    TSSessionParameters MakeSession(const char* state) const;
    void PostPortEvent(int code);
    bool WaitForAbort(std::chrono::milliseconds time);

    const std::string m_name;
    const TEBoardType m_board;
    const int m_id;
    std::unique_ptr<FaxLine> m_line;
    std::string m_lineText;
    std::weak_ptr<TCCommPure> m_handle;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    LineOptions m_options;
    bool m_open = true;
    bool m_enabled = true;
    bool m_setupFailed = false;
    bool m_shutdown = false;
    bool m_busy = false; // a call is in progress
    bool m_assigned = false; // a fax was given and its END is not handled yet
    bool m_abort = false;
    int16_t m_state = PORT_IDLE;
    std::shared_ptr<TCFaxNormal> m_pending;
    TSSessionParameters m_session;
    std::thread m_worker;
};
