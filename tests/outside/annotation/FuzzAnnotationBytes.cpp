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
    if (!result.ok)
        return 0;
    // What was taken must be stored and taken again whole.
    const std::vector<std::uint8_t> again = anno::EncodeObjects(result.objects);
    if (anno::DecodeObjects(again.data(), again.size()).objects.size() != result.objects.size())
        std::abort();
    return 0;
}
