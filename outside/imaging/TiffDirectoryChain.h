#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The chain of image directories of a TIFF file (classic or BigTIFF) at the byte level, so
// pages can be relinked or a directory re-issued without touching any page's image data.
namespace imaging {

class TiffDirectoryChain {
public:
    // Parses the header and walks the chain; false when the bytes are not a sound TIFF chain.
    bool Parse(const std::vector<std::uint8_t>& file);

    const std::vector<std::uint64_t>& Directories() const { return m_dirs; }

    // Points the link at slot (the header when index 0, else the previous directory's next
    // pointer) of the directory chain to target; 0 ends the chain.
    void SetLinkBefore(std::vector<std::uint8_t>& file, std::size_t index, std::uint64_t target) const;
    // Sets the next pointer of the directory at offset dir.
    void SetNext(std::vector<std::uint8_t>& file, std::uint64_t dir, std::uint64_t target) const;

    // Finds tag in the directory at dir: its value bytes (inline or at their offset).
    bool ReadTagBytes(const std::vector<std::uint8_t>& file, std::uint64_t dir, std::uint16_t tag,
        std::vector<std::uint8_t>& value) const;
    // Appends a copy of directory dir with tag (type UNDEFINED) set to value, or removed when
    // value is empty, and returns the new directory's offset (0 on failure). The new directory's
    // next pointer is that of dir.
    std::uint64_t AppendDirectoryWithTag(std::vector<std::uint8_t>& file, std::uint64_t dir, std::uint16_t tag,
        const std::vector<std::uint8_t>& value) const;

    // A copy of the file with only what the chain reaches, in chain order: every directory's
    // entries and values and every strip or tile, byte for byte, at new offsets. False (and out
    // untouched) when a directory holds something whose offsets this cannot follow (sub-IFDs,
    // EXIF/GPS directories, old-style JPEG tables, free lists, unknown types).
    bool Compact(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& out) const;

private:
    // Field widths of classic TIFF, or of the wider BigTIFF.
    struct Layout {
        int countBytes; // a directory's entry count
        int pointerBytes; // offsets and value counts
        std::uint64_t entrySize;
        std::uint64_t inlineBytes; // the most value bytes an entry holds itself
        std::uint64_t valueAt; // the value, or its offset, within an entry
        std::uint64_t headerBytes;
        std::uint64_t firstLinkAt; // the header's pointer to the first directory
    };
    Layout TheLayout() const { return m_big ? Layout { 8, 8, 20, 8, 12, 16, 8 } : Layout { 2, 4, 12, 4, 8, 8, 4 }; }

    std::uint64_t Get(const std::vector<std::uint8_t>& f, std::uint64_t at, int bytes) const;
    void Put(std::vector<std::uint8_t>& f, std::uint64_t at, std::uint64_t v, int bytes) const;
    std::uint64_t NextPointerAt(const std::vector<std::uint8_t>& f, std::uint64_t dir) const;
    // Entries of the directory at dir that lie inside the file.
    std::uint64_t EntryCount(const std::vector<std::uint8_t>& f, std::uint64_t dir) const;

    bool m_bigEndian = false;
    bool m_big = false; // BigTIFF
    std::vector<std::uint64_t> m_dirs;
};

} // namespace imaging
