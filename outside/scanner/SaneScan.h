#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"
#include "outside/scanner/ZelTwain.h"

// One page from a SANE device, blocking (the acquisition thread runs it). SANE must be
// initialised; the caller keeps other SANE calls away meanwhile, except ScanCancel::Cancel.
namespace scanner {

// Ends a scan from another thread. The scan thread keeps the device to itself: it closes it
// only after its own SANE calls returned, and Cancel calls sane_cancel (which SANE allows from
// any thread) only while the scan thread waits for data that has begun to flow. Before that,
// the scan thread cancels at its next step: SANE's thread helper kills a backend's reader
// thread asynchronously, and killed while it still sets up (inside malloc) it leaves the
// allocator locked and the program hangs.
class ScanCancel {
public:
    void Cancel();
    bool IsCancelled() const;
    void Reset(); // before the next scan, with no scan running

private:
    friend class WaitingForData;
    mutable std::mutex m_mutex;
    void* m_waiting = nullptr; // the device, while the scan thread waits for its data
    bool m_cancelled = false;
};

struct ScanRequest {
    std::string device;
    int dpi = 200; // the nearest resolution the device offers is taken
    bool colour = false; // else grey
};

struct ScanResult {
    imaging::PageImage page; // null on failure and when cancelled
    ZelTwainErrorRecord error; // empty when cancelled
};

ScanResult ScanOnePage(const ScanRequest& request, ScanCancel& cancel);

std::vector<TwainSource> SaneSources();

} // namespace scanner
