#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>

// The simulated line's receiving side: every fax it "receives" becomes one multi-page TIFF
// in the outbox folder (bilevel pages G4, colour pages JPEG-compressed), and one line in the
// folder's received.log: "time","port","number",pages,status.

// Writes the file (temporary name, then renamed to a free "faxNNNNNN.tif"); its path, or
// empty when it could not be written.
std::string WriteReceivedBilevel(const std::string& folder, const std::vector<QImage>& pages);
std::string WriteReceivedColour(const std::string& folder, const std::vector<QByteArray>& jpegPages);

bool AppendReceivedLog(
    const std::string& folder, const std::string& port, const std::string& number, int pages, int status);
