// libFuzzer entry for the MIME walk: any bytes as a received message.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/mail/MimeMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    MimeLimits limits;
    limits.maxPartBytes = 1 << 20;
    const MimeMessage m = ParseMimeMessage(bytes, limits);
    // A decoded body is never longer than the message it came from.
    for (const MimeLeaf& leaf : m.leaves)
        if (leaf.body.size() > size + 4)
            std::abort();
    return 0;
}
