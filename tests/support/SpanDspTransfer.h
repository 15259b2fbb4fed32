#pragma once

#include <string>

// A fax file sent from one SpanDSP fax terminal to another over an audio link in memory, as a
// fax machine would take it: how many pages arrived and the receiver's T.30 result.
struct SpanDspTransfer {
    int pagesSent = 0;
    int pagesReceived = 0;
    int completion = -1; // T30_ERR_OK (0) when the call ended well
    std::string completionText;
};
SpanDspTransfer SendThroughSpanDsp(const std::string& tiff, const std::string& receivedTiff);
