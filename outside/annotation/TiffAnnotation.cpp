#include "outside/annotation/TiffAnnotation.h"

#include <vector>

#include "outside/annotation/AnnoBytes.h"
#include "outside/annotation/AnnoError.h"
#include "outside/annotation/AnnoSet.h"
#include "outside/imaging/ImagingError.h"
#include "outside/imaging/TiffFormat.h"

namespace {
bool WriteObjects(const char* path, const std::vector<anno::Object>& objects)
{
    std::vector<std::uint8_t> stored;
    if (!imaging::TiffReadPrivateBytes(path, stored))
        return false;
    // Nothing to store and nothing stored: the file is left alone.
    if (objects.empty() && stored.empty())
        return true;
    return imaging::TiffWritePrivateBytes(
        path, objects.empty() ? std::vector<std::uint8_t>() : anno::EncodeObjects(objects));
}
} // namespace

ZelAnnoSet ZelTiffReadAnnotation(const char* path, int)
{
    std::vector<std::uint8_t> stored;
    anno::SetLastError({});
    if (!imaging::TiffReadPrivateBytes(path, stored)) {
        // Not a TIFF file (every page load asks): no set, and no imaging error left behind.
        imaging::ClearLastError();
        return nullptr;
    }
    if (stored.empty())
        return nullptr;
    return ZelAnnoLoadMemory(stored.data(), stored.size());
}

int ZelTiffWriteAnnotation(const char* path, ZelAnnoSet set, int)
{
    return WriteObjects(path, set->Objects());
}

int ZelTiffWriteAnnotationEx(const char* path, ZelAnnoSet set, int, int mode, int sourcePage, int filePage)
{
    if (mode != 2)
        return 0;
    std::vector<anno::Object> objects;
    std::vector<std::uint8_t> stored;
    if (!imaging::TiffReadPrivateBytes(path, stored))
        return 0;
    // A damaged stored set cannot be merged with: the page's objects replace it.
    if (!stored.empty()) {
        anno::DecodeResult old = anno::DecodeObjects(stored.data(), stored.size());
        if (old.ok)
            objects = std::move(old.objects);
    }
    std::erase_if(objects, [filePage](const anno::Object& o) { return o.page == filePage; });
    for (const anno::Object& object : set->Objects()) {
        if (object.page != sourcePage)
            continue;
        objects.push_back(object);
        objects.back().page = filePage;
    }
    return WriteObjects(path, objects);
}
