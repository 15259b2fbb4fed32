#pragma once

#include <memory>

#include "outside/faxline/Calyx.h"
#include "outside/faxline/CalyxEventQueue.h"
#include "tests/broadcast/BroadcastTestEnv.h"

// A broadcast test over the simulated line: COM1..COM8 are simulated with zero call times,
// events are routed to the engine as the main frame does, and the troubleshooting log records.
class SimLineTest : public BroadcastTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What COM ports lead to: COM1..COM8 simulated with zero call times, unless a test
    // of another line says otherwise.
    virtual void ConfigureLines();
    // Waits for the results of the faxes in progress before the broadcast is torn down.
    virtual void AwaitResults() { SettleResults(); }

    // Opens COM1..COMn into PortTable slots 0..n-1.
    void OpenPorts(int n);
    // Sets a [Simulator] rule (Busy, Voice, NoAnswer ...); an empty value clears it.
    void SetOutcome(const char* rule, const std::string& numbers);
    // Queues the broadcast, writes its logs and saved entry as the setup would, makes it current.
    void Start(CBroadcast* b);
    // Hands the layer's events to the engine until none is waiting and no fax is in progress.
    void SettleResults();
    // Ticks (one virtual second each, results handled after each) until the predicate holds.
    bool TickUntil(const std::function<bool()>& done, int maxTicks);
    std::vector<std::string> LogLines() const;
    bool LogHas(const std::string& text) const;

    CalyxEventQueue events;
};
