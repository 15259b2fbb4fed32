// Writes the seed corpus of every reader: <folder>/<reader>/seed<n>.
#include "ReaderEntryPoints.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Exits with 2 on wrong usage and with 1 as soon as a seed cannot be written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    for (const ReaderEntry& reader : Readers()) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / reader.name;
        std::filesystem::create_directories(folder);
        // Numbering starts at seed0 in each reader's folder. A second run overwrites files of the
        // same name and leaves others in place.
        int n = 0;
        for (const auto& seed : reader.seeds()) {
            std::ofstream out(folder / ("seed" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
            if (!out)
                return 1;
        }
    }
    return 0;
}
