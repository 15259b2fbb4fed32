/*
 * Reads and builds little-endian binary data for the image formats. ByteReader walks over a buffer
 * it does not own, so the buffer must outlive it. A failed read or move leaves the position where
 * it was, and the failed mark is not cleared again, so a later ok() covers everything before it.
 * ByteWriter gathers its output in a public vector that callers take directly.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bounds-checked little-endian reading of outside file bytes. A read past the end yields 0 and
// marks the reader failed, so parsers check ok() once after a block of reads.
namespace imaging {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool ok() const { return m_ok; }
    std::size_t pos() const { return m_pos; }
    std::size_t size() const { return m_size; }
    std::size_t remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    // Gives a raw pointer with no check of its own; compare the wanted length with remaining()
    // before reading through it.
    const std::uint8_t* here() const { return m_data + m_pos; }

    void seek(std::size_t pos)
    {
        // A position equal to the size is accepted and simply leaves nothing to read.
        if (pos > m_size)
            m_ok = false;
        else
            m_pos = pos;
    }
    void skip(std::size_t n)
    {
        // Comparing with remaining() instead of adding n to the position keeps a huge n from
        // wrapping round.
        if (n > remaining())
            m_ok = false;
        else
            m_pos += n;
    }
    std::uint8_t u8()
    {
        if (remaining() < 1) {
            m_ok = false;
            return 0;
        }
        return m_data[m_pos++];
    }
    std::uint16_t u16()
    {
        if (remaining() < 2) {
            m_ok = false;
            return 0;
        }
        const std::uint16_t v = std::uint16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    std::uint32_t u32()
    {
        if (remaining() < 4) {
            m_ok = false;
            return 0;
        }
        const std::uint32_t v = std::uint32_t(m_data[m_pos]) | (std::uint32_t(m_data[m_pos + 1]) << 8)
            | (std::uint32_t(m_data[m_pos + 2]) << 16) | (std::uint32_t(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return v;
    }
    std::int32_t s32() { return std::int32_t(u32()); }
    std::int16_t s16() { return std::int16_t(u16()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Little-endian appending for the writers.
class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;

    void u8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void append(const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    // Overwrites bytes that must already be there: at + 4 may not exceed bytes.size(). The value
    // 0x01020304 is stored as 04 03 02 01.
    void put32At(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }
};

} // namespace imaging
