#pragma once

#include <fstream>
#include <iterator>
#include <string>

// A file's bytes as they stand; empty when it cannot be read.
inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}
