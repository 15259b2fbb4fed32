#pragma once

#include <string>

// The kinds of file an image document reads, as CImgDoc::m_nFileType keeps them (0 = not yet
// detected), and the codes the format detection gives for them.
enum ImageFileType {
    kFileTypeUnknown = 0,
    kFileTypeBmp = 1,
    kFileTypeDcx = 2,
    kFileTypePcx = 3,
    kFileTypeTga = 4,
    kFileTypeTiff = 5,
    kFileTypeMetafile = 6,
    kFileTypeClipboard = 7,
    kFileTypeCals = 8,
    kFileTypeJpeg = 9,
    kFileTypePng = 10,
    kFileTypeText = 11,
};

// The file type for a detection code; kFileTypeUnknown for codes the document cannot read.
int FileTypeFromDetectionCode(int detectionCode);

// A stored type outside 1..11 counts as not yet detected.
bool IsKnownFileType(int fileType);

// The extension a file of the type gets when saved (".tif"); empty for text and unknown types.
std::string ExtensionOfFileType(int fileType);
