#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The readers of outside bytes that the fuzz targets and the hostile-input test drive, and the
// seed files they start from (written by our own writers, one per depth the format holds).
struct ReaderEntry {
    const char* name;
    // Decodes the bytes; true when a page came back.
    bool (*decode)(const std::uint8_t* data, std::size_t size);
    std::vector<std::vector<std::uint8_t>> (*seeds)();
    // Layer readers say why they refused (the layer's error); internal parsers only refuse.
    bool setsError = true;
};

const std::vector<ReaderEntry>& Readers();
const ReaderEntry* FindReader(const std::string& name);
