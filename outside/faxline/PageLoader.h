#pragma once

#include "outside/faxline/PortBackend.h"

#include "outside/imaging/PageImage.h"

// Reads one page for SetFaxImagePage: a TIFF page of any depth and compression, brought to the
// fax form nearest to its resolution at its physical size (the same conversion as the broadcast
// preparation), or the bytes of a colour JPEG page. Returns FAXERR_NONE or the layer's error code.
int LoadFaxPage(int imageType, const char* path, int pageInFile, SendPage* page);

// A 1-bit fax page as the line keeps it: Format_Mono, index 0 white; null for other depths.
QImage ToFaxImage(const imaging::PageImage& page);
// A line's page in the fax form nearest to it, by the same conversion; a page in its form
// already comes back as it is.
QImage FittedFaxImage(const QImage& image);
