#pragma once

#include <QCursor>

// The mouse cursors of the image view's tools, drawn once: a lens with a plus for Zoom Mode, a
// plain lens for Magnify Glass, and a half-dark disc for the brightness and contrast drag.
const QCursor& ZoomModeCursor();
const QCursor& MagnifyGlassCursor();
const QCursor& GreyDragCursor();
