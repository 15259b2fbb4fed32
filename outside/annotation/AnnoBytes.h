#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outside/annotation/AnnoObject.h"

// The stored form of a set of annotation objects (the .ann file and the TIFF tag hold the same
// bytes): "SWANNO" then a format version, the object count and each object's fields, all
// little-endian; texts as UTF-8 and stamp pictures as PNG, each with its byte length.
// Reading is outside input: every count and length is checked against what is left and
// against the caps below, and a set is taken whole or refused with the reason.
namespace anno {

constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kMaxStoredBytes = std::size_t(32) << 20;
constexpr std::uint32_t kMaxObjects = 10000;
constexpr std::uint32_t kMaxTextBytes = 64 * 1024;
constexpr int kMaxStampSide = 8192;
constexpr std::int64_t kMaxStampPixels = std::int64_t(4096) * 4096;
constexpr double kMaxCoordinate = 1e6;
constexpr int kMaxNotePixelSize = 2000;
constexpr std::uint32_t kMaxFontNameBytes = 256;

std::vector<std::uint8_t> EncodeObjects(const std::vector<Object>& objects);

struct DecodeResult {
    bool ok = false;
    std::string reason; // why the bytes were refused
    std::vector<Object> objects;
};
DecodeResult DecodeObjects(const std::uint8_t* data, std::size_t size);

} // namespace anno
