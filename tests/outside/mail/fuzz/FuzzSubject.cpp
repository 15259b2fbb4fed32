// libFuzzer entry for the subject tags and what is read from them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/email/EmailSubject.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string subject(reinterpret_cast<const char*>(data), size);
    EmailRequest r;
    const bool ok = ParseEmailSubject(subject, r);
    // A true result must mean that a list or a number was found, and false that neither was.
    // Aborting is how the fuzzer learns of a broken rule.
    if (ok != (!r.faxLists.empty() || !r.faxNumber.empty()))
        std::abort();
    // Both texts are limited to 255 bytes, however long the subject is.
    if (r.faxLists.size() > 255 || r.faxNumber.size() > 255)
        std::abort();
    for (const std::string& name : SplitEmailFaxLists(r.faxLists))
        if (name.empty())
            std::abort();
    (void)IsEmailFaxNumber(r.faxNumber);
    (void)EmailSendTime(r, 1767225600);
    return 0;
}
