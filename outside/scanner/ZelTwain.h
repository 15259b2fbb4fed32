#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"

// The scanning library: pages from a scanner or camera (SANE) into page images. An acquisition
// runs on a thread of its own; its reports reach the window given at Init on that window's
// thread, in this order: a page (or an error), then the end of the acquisition.

inline constexpr std::uint32_t kTwainPageAcquired = 0x464;
inline constexpr std::uint32_t kTwainAcquireDone = 0x465;
inline constexpr std::uint32_t kTwainError = 0x466;

// Code and text of an error report; code 6 "twain source open failure" is a source that could
// not be opened (no scanner attached, or its driver missing).
inline constexpr std::int32_t kTwainSourceOpenFailure = 6;
struct ZelTwainErrorRecord {
    std::int32_t code = 0;
    std::string text;
};

struct TwainReport {
    std::uint32_t code = 0;
    imaging::PageImage page; // kTwainPageAcquired
    ZelTwainErrorRecord error; // kTwainError
};
using TwainReportHandler = std::function<void(TwainReport&)>;

struct TwainSource {
    std::string name; // as the scanner library knows it, e.g. "test:0"
    std::string description; // maker, model and kind
};

// 0 on success. Reports go to onReport, queued onto the window's thread.
int ZELTWAINInit(QObject* window, TwainReportHandler onReport);
// The page form a scan is brought to: a [Methods_Settings] "Fax_Converting" value.
void ZELTWAINSetFaxFormat(int faxConverting);
// Starts an acquisition from the selected source (the first one found when none is); nothing
// when one is running already.
void ZELTWAINAcquire(int flags);
bool ZELTWAINIsAcquiring();
// The sources attached now, and the one chosen for the next acquisitions.
std::vector<TwainSource> ZELTWAINListSources();
void ZELTWAINSetSource(const std::string& name);
std::string ZELTWAINSelectedSource();
// Ends a running acquisition (nothing more is reported of it) and waits for its thread.
void ZELTWAINCloseSource();
void ZELTWAINExit();
