#pragma once

#include <string>

#include "outside/imaging/PageImage.h"

// Reading one page of an image file of a known type through the imaging layer.
struct LoadedPage {
    imaging::PageImage page;
    int pageCount = 1; // of the file: TIFF and DCX count their pages, the others have one
};

// The document type of a file by its content (kFileTypeUnknown when detection cannot name it).
int DetectImageFileType(const std::string& path);

// The page with the 0-based index; a null page (and the layer's error) when it cannot be read.
// Text files are not read here: they are rendered into pages by the document.
LoadedPage LoadImageFilePage(const std::string& path, int fileType, int pageIndex);
