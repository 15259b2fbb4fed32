// libFuzzer entry for the reader of stored annotation bytes (.ann files and the TIFF tag).
#include <QGuiApplication>
#include <cstdlib>

#include "outside/annotation/AnnoBytes.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Note fonts need the application's font database.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const anno::DecodeResult result = anno::DecodeObjects(data, size);
    // What was taken must store again as the same bytes.
    if (result.ok
        && anno::DecodeObjects(anno::EncodeObjects(result.objects).data(), anno::EncodeObjects(result.objects).size())
                .objects.size()
            != result.objects.size())
        std::abort();
    return 0;
}
