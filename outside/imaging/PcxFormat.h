#pragma once

#include "outside/imaging/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// PCX pages (run-length coded planes: 1 bit, 1 bit x 4 planes, 4 bits, 8 bits with the 0x0C
// palette, 8 bits x 3 planes) and DCX files (a table of up to 1023 PCX pages).
// Failures return the null page (or false / -1) and set the layer's error.
namespace imaging {

PageImage LoadPcx(const std::string& path);
bool SavePcx(const std::string& path, const PageImage& page);
PageImage DecodePcx(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> EncodePcx(const PageImage& page);

constexpr int kMaxDcxPages = 1023;

int GetDcxPageCount(const std::string& path);
PageImage LoadDcxPage(const std::string& path, int pageIndex);
// A DCX file with no pages (replacing any file of that name).
bool CreateDcx(const std::string& path);
bool AppendDcxPage(const std::string& path, const PageImage& page);
// Replaces page pageIndex; the other pages are copied byte for byte.
bool ReplaceDcxPage(const std::string& path, int pageIndex, const PageImage& page);

// The pages of a DCX file in memory: each page's bytes, or false when the table is invalid.
bool SplitDcx(const std::uint8_t* data, std::size_t size, std::vector<std::vector<std::uint8_t>>& pages);

} // namespace imaging
