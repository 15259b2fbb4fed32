#pragma once

#include "imaging/CAnnotation.h"
#include "outside/imaging/PageImage.h"

// The page with the annotation objects of the page shown drawn into its pixels for good. A
// 1-bit page stays 1 bit (the drawing is thresholded with the page's own palette), a grey
// page stays grey, every other page comes back in 24 bits; the resolution stays.
imaging::PageImage PageWithObjects(const imaging::PageImage& page, CAnnotation& annotation);
