/*
 * Doubles DLE bytes on their way to the modem and undoes that for bytes coming back. The decoder
 * keeps a flag between calls, so a DLE pair may be split across two reads.
 */
#include "outside/faxline/modem/DleCodec.h"

namespace dle {

// Adds no closing DLE ETX: 10 41 becomes 10 10 41 and the block stays open.
void Stuff(const uint8_t* data, size_t len, std::string& out)
{
    out.reserve(out.size() + len + len / 16 + 2);
    for (size_t i = 0; i < len; ++i) {
        out.push_back(static_cast<char>(data[i]));
        if (data[i] == kDle)
            out.push_back(static_cast<char>(kDle));
    }
}

bool Unstuffer::put(uint8_t byte)
{
    // Bytes after DLE ETX are ignored until reset(), so data() keeps the finished block.
    if (m_ended)
        return true;
    if (!m_afterDle) {
        if (byte == kDle)
            m_afterDle = true;
        else
            m_data.push_back(byte);
        return false;
    }
    m_afterDle = false;
    switch (byte) {
    case kDle:
        m_data.push_back(kDle);
        break;
    case kSub:
        m_data.push_back(kDle);
        m_data.push_back(kDle);
        break;
    case kEtx:
        m_ended = true;
        break;
    default:
        break;
    }
    return m_ended;
}

void Unstuffer::reset()
{
    m_data.clear();
    m_afterDle = false;
    m_ended = false;
}

} // namespace dle
