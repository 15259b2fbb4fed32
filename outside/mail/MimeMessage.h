#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A received e-mail taken apart by GMime: the top-level sender and subject (RFC 2047 words
// decoded), and the leaf parts in order with their bodies decoded from their transfer encoding.

struct MimeLimits {
    std::size_t maxPartBytes = 16u << 20; // a larger part is listed without its body
    int maxDepth = 32; // parts nested deeper are not walked
};

enum class MimeEncoding { SevenBit, EightBit, Binary, Base64, QuotedPrintable, Other };

struct MimeLeaf {
    std::string mimeType; // "type/subtype" in lower case
    std::string fileName; // as the sender gave it (never use it as a path)
    MimeEncoding encoding = MimeEncoding::SevenBit;
    bool tooLarge = false;
    std::string body; // decoded bytes
};

struct MimeMessage {
    bool parsed = false;
    std::string from;
    std::string subject;
    std::vector<MimeLeaf> leaves;
};

MimeMessage ParseMimeMessage(const std::string& bytes, const MimeLimits& limits = {});
