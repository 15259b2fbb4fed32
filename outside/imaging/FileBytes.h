#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outside/platform/SafeFile.h"

// Whole-file reads and atomic whole-file writes for the readers and writers of this layer.
namespace imaging {

// Files larger than this are refused by the readers before they are read.
constexpr std::size_t kMaxImageFileBytes = std::size_t(512) << 20;

// Reads the file; false with the layer's error set when it is missing, unreadable or too large.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);

// Reads the file and hands its bytes to a decoder; a file that cannot be read gives the
// decoder's empty result, with the error of the read set.
template <class Decode> auto DecodeFileBytes(const std::string& path, Decode decode)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes))
        return decltype(decode(bytes.data(), bytes.size())) {};
    return decode(bytes.data(), bytes.size());
}

// Replaces the target's contents with the bytes (see files::ReplaceFileContents), so an old
// file is replaced only by a complete new one. False with the layer's error set.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Puts a finished temporary file in the target's place. False with the layer's error set.
bool ReplaceWithTemporary(files::PendingFile& temporary, const std::string& path);

} // namespace imaging
