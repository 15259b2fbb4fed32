// libFuzzer entry for one reader; the reader is named by SENDWELL_FUZZ_READER at build time.
#include "ReaderEntryPoints.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ReaderEntry* reader = FindReader(SENDWELL_FUZZ_READER);
    if (!reader)
        std::abort();
    reader->decode(data, size);
    return 0;
}
