#pragma once

#include "outside/faxline/PortBackend.h"

// Reads one page for SetFaxImagePage: a bilevel TIFF page (any compression libtiff reads),
// brought to the fax width of 1728 pixels, or the bytes of a colour JPEG page.
// Returns FAXERR_NONE or the layer's error code.
int LoadFaxPage(int imageType, const char* path, int pageInFile, SendPage* page);

constexpr int kFaxPageWidth = 1728;
