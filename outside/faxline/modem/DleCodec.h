#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The byte transparency of class 1 data: DLE (0x10) shields itself, and DLE ETX ends a
// block of data.
namespace dle {

constexpr uint8_t kDle = 0x10;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kSub = 0x1A;

// Appends the bytes to out with every DLE doubled.
void Stuff(const uint8_t* data, size_t len, std::string& out);

// Data coming from the modem, decoded a byte at a time: DLE DLE is one DLE, DLE SUB two,
// DLE ETX ends the block; any other DLE pair is dropped (it is a modem signal, not data).
class Unstuffer {
public:
    // Feeds one byte; returns true once the block has ended (DLE ETX seen).
    bool put(uint8_t byte);
    const std::vector<uint8_t>& data() const { return m_data; }
    bool ended() const { return m_ended; }
    void reset();

private:
    std::vector<uint8_t> m_data;
    bool m_afterDle = false;
    bool m_ended = false;
};

} // namespace dle
