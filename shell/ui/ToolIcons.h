#pragma once

#include <QIcon>

// The picture of a tool bar button: the icon theme's standard icon where one fits, else our
// own drawing; a null icon for a command without a picture.
QIcon ToolIcon(int id);
