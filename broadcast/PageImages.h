#pragma once

#include <functional>
#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"

class CBroadcast;

// One image document as the broadcast setup sees it: its page count, current page, file and
// the current page in memory; other pages come from loadPage (the document's own copy).
struct DocumentPages {
    int pages = 0;
    int currentPage = 0;
    std::string path;
    const imaging::PageImage* current = nullptr;
    bool modified = false; // the page in memory differs from the file
    std::function<imaging::PageImage(int page)> loadPage;
};

// Which pages go: every page, or only the one in memory of each document.
struct PageChoice {
    bool currentOnly = false;
    int faxFormat = 1; // FaxFormat
    int compressionButton = 195; // 195 G3 1-D, 196 G3 2-D, 197 G4
};

int GetDibBitCount(const imaging::PageImage& page);

// The fax format a page already has by its resolution and depth: 1, 2, 3, or 0 (none).
int PageFaxFormat(const imaging::PageImage& page);
// The common fax format of the pages that would be sent, or 0 when they disagree or one is
// of no fax format.
int DetectDocumentsFormat(const std::vector<DocumentPages>& documents, bool currentOnly);

// Sets the broadcast's image type, compression and colour mode for the choice.
void ApplyPageChoice(CBroadcast& b, const PageChoice& choice);

struct PageImagesResult {
    int pages = 0; // pages written
    std::string failure; // the first page that could not be written ("" when none)
};
// Renders the pages once into the broadcast folder, each brought to the chosen fax form at its
// physical size: docpages.tif (bilevel) or docpages00001.jpg onwards (colour).
PageImagesResult WritePageImages(CBroadcast& b, const std::vector<DocumentPages>& documents, const PageChoice& choice);
