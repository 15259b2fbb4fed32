#pragma once

#include <QString>

class CImgDoc;

// The application's document opening: the image document opens the file (and puts it into
// the recent-file list); null when it could not (the document has said why).
CImgDoc* OpenDocumentFile(const QString& path);
