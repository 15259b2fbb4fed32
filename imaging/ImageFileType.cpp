/*
 * Translates detection codes into stored file types and file types into extensions, both by a
 * linear search of one table. The two numberings differ: detection code 1 is TIFF, stored as type
 * 5.
 */
#include "imaging/ImageFileType.h"

#include <array>
#include <utility>

namespace {
struct TypeRow {
    int type;
    int detectionCode;
    const char* extension;
};

// Each type and each code appears once, so the order of the rows does not affect either search.
constexpr std::array<TypeRow, 11> kTypes { {
    { kFileTypeBmp, 6, ".bmp" },
    { kFileTypeDcx, 3, ".dcx" },
    { kFileTypePcx, 2, ".pcx" },
    { kFileTypeTga, 5, ".tga" },
    { kFileTypeTiff, 1, ".tif" },
    { kFileTypeMetafile, 7, ".wmf" },
    { kFileTypeClipboard, 8, ".clp" },
    { kFileTypeCals, 12, ".cal" },
    { kFileTypeJpeg, 13, ".jpg" },
    { kFileTypePng, 14, ".png" },
    { kFileTypeText, 10, "" },
} };
} // namespace

int FileTypeFromDetectionCode(int detectionCode)
{
    for (const TypeRow& row : kTypes) {
        if (row.detectionCode == detectionCode)
            return row.type;
    }
    return kFileTypeUnknown;
}

bool IsKnownFileType(int fileType)
{
    return fileType >= kFileTypeBmp && fileType <= kFileTypeText;
}

// Text has a row with an empty extension, so the result alone does not tell it from an unknown
// type.
std::string ExtensionOfFileType(int fileType)
{
    for (const TypeRow& row : kTypes) {
        if (row.type == fileType)
            return row.extension;
    }
    return {};
}
