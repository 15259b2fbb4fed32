#pragma once

#include <string>
#include <vector>

class QImage;

// Writes bilevel pages (QImage::Format_Mono, 0 = white) as one multi-page fax TIFF for the
// T.30 engine: Group 4, 1728 pixels wide, the pages' own resolutions. False on failure.
bool WriteFaxTiff(const std::string& path, const std::vector<QImage>& pages);
