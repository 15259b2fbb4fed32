#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"
#include "outside/scanner/ZelTwain.h"

// One page from a SANE device, blocking (the acquisition thread runs it). SANE must be
// initialised; the caller keeps other SANE calls away meanwhile, except CancelSaneScan.
namespace scanner {

struct ScanRequest {
    std::string device;
    int dpi = 200; // the nearest resolution the device offers is taken
    bool colour = false; // else grey
    const std::atomic<bool>* cancelled = nullptr; // set before CancelSaneScan: nothing is reported
};

struct ScanResult {
    imaging::PageImage page; // null on failure
    ZelTwainErrorRecord error;
};

ScanResult ScanOnePage(const ScanRequest& request);
// Ends the scan ScanOnePage is running (from another thread), once the request's cancelled
// flag is set; the scan then ends without an error.
void CancelSaneScan();

std::vector<TwainSource> SaneSources();

} // namespace scanner
