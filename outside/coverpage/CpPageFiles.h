#pragma once

#include <QImage>
#include <QString>

#include "outside/imaging/PageImage.h"

// The page files a rendered cover page is saved as. Each file is written beside its final
// name and renamed over it when complete.
namespace coverpage {

// A 1-bit page as a one-page fax TIFF: format 0 (fax) CCITT T.6, format 1 (GammaLink) and
// format 2 (Bicom/NMS) CCITT T.4 one-dimensional, GammaLink with the bits of each byte in
// reverse order as its boards read them.
bool WriteFaxTiff(const QString& path, const imaging::PageImage& page, int format, QString* error);

// A 24-bit page as baseline JPEG; with lab the samples are CIELAB (ITU-T T.42 ranges) and
// the file carries the fax APP1 "G3FAX" marker instead of JFIF.
bool WriteJpeg(const QString& path, const imaging::PageImage& page, bool lab, int quality, QString* error);

// The first page of a TIFF file as an image (any compression libtiff reads); null on failure.
QImage ReadTiffPicture(const QString& path, QString* error);

} // namespace coverpage
