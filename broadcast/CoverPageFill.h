#pragma once

#include <ctime>
#include <string>

#include "outside/coverpage/ZelCp.h"

class CBroadcast;

// Cover page templates filled in: once in the filler window when a broadcast is set up, and
// for every recipient just before the fax is assembled.

constexpr int kFillerBufferSize = 4096;

// The filler's texts kept for the broadcasts that follow: the number typed in the setup
// dialog (shown in To Fax) and the two free texts. Guarded: the filler writes them on the
// user-interface thread while the scheduler may be filling a cover page.
void ClearCoverPageFields();
void SetFillerToFax(const std::string& number); // cut to 4,095 bytes
std::string FillerToFax();
std::string FreeText(int which); // 1 or 2
void SetFreeText(int which, const std::string& text);

// Set by the filler window's hook: the operator changed something / confirmed the fields.
extern int g_bFillerModified;
extern int g_bFillerConfirmed;

// "%d/%02d/%d   %d:%02d": month, day, four-digit year, three blanks, hour, minute (local time).
std::string CoverPageDateTime(std::time_t when);

// The filler window was created: every text field gets what the filler shows (sender fields
// from [CoverPage], the typed number, now, the free texts; the recipient fields empty).
void SetFillerShownFields(ZelCpHandle handle, std::time_t now);
// The operator confirmed: sender and recipient fields go to their [CoverPage] keys (on one
// line: a line break would break the ini), the free texts to their buffers.
void StoreConfirmedFields(ZelCpHandle handle);

// CBroadcast::FillCoverPage: renders recipient r's cover page into coverpage.tif (formats 1
// and 2) or coverpage.jpg (format 3) of the broadcast folder. Both files are deleted first, so a
// template that fails to load leaves no other recipient's page behind. 1 when a page was written.
int FillRecipientCoverPage(CBroadcast& b, int r, int faxFormat);
