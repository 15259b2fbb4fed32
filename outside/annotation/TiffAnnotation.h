#pragma once

#include "outside/annotation/ZelAnno.h"

// Annotation sets kept inside TIFF files: the set's stored bytes under the private tag of the
// first page's directory, one set for all pages of the file (each object names its page). The
// file's pages stay as they were; the file is replaced atomically.

// The set stored in the file, or null: with ZelAnnoGetLastError empty when the file holds
// none, else with the reason the stored bytes were refused.
ZelAnnoSet ZelTiffReadAnnotation(const char* path, int page);
// Stores the whole set (a set without objects removes the stored one). Nonzero on success.
int ZelTiffWriteAnnotation(const char* path, ZelAnnoSet set, int page);
// Stores the objects of the set's page sourcePage as the objects of the file's page filePage,
// in place of those the file kept for that page; the file's other pages keep theirs. Mode 2
// is the only mode: objects are renumbered to the file's page.
int ZelTiffWriteAnnotationEx(
    const char* path, ZelAnnoSet set, int annotationPage, int mode, int sourcePage, int filePage);
