#pragma once

#include <QPainter>
#include <vector>

#include "outside/annotation/AnnoObject.h"

// Drawing of annotation objects with a painter whose transform maps page pixels to its device.
namespace anno {

void PaintObject(QPainter& painter, const Object& object);
// The grab points of a selected object: the two ends of a line, the four corners of a box.
std::vector<QPointF> Handles(const Object& object);
// Handles drawn handleSize device pixels wide around the selected object.
void PaintSelection(QPainter& painter, const Object& object, double handleSize);
// The pixel size of a stamp mode's picture: the colour that is to vanish made transparent.
QImage StampPicture(const QImage& stamp, int stampMode);

} // namespace anno
