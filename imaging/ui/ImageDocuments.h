#pragma once

#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"

class CImgDoc;

// The image document template: each document with its view in an MDI child frame of the host's
// MDI area. The frame asks the document before it closes.

// Opens the file's first page; null (and no window) when no page could be loaded.
CImgDoc* OpenImageDocument(const std::string& path);
// A document of the clipboard's picture, named "Untitled%d" by the application's untitled
// counter, which then counts on; null when the clipboard holds no picture.
CImgDoc* OpenPastedImageDocument();
// A document of a scanned page, named "UNTITLED", marked new and changed.
CImgDoc* NewScannedImageDocument(imaging::PageImage page);
// Closes the document's window without asking (the questions have been asked).
void CloseImageDocument(CImgDoc* document);

std::vector<CImgDoc*> OpenImageDocuments();
// The image document of the active MDI child, or null.
CImgDoc* ActiveImageDocument();
