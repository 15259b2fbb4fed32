/*
 * Restores, tracks and saves the main window's place. The rectangle starts from
 * InitialWindowPlacement, is updated by NoteWindowGeometry and goes back to the ini through
 * StoreWindowPlacement.
 */
#include "shell/WindowPlacement.h"

#include "shell/SettingsStore.h"

namespace {
constexpr const char* kSection = "Window size";
}

WindowRect InitialWindowPlacement(int screenWidth, int screenHeight)
{
    WindowRect rect;
    const int posX = ReadIniInt(kSection, "posX", -1);
    // One missing or too small posX sets aside the other stored values too. A 1920 x 1080 screen
    // then gives 192, 108 and a size of 1536 x 864.
    if (posX < 1) {
        rect.x = int(0.1 * screenWidth);
        rect.y = int(0.1 * screenHeight);
        rect.width = int(0.8 * screenWidth);
        rect.height = int(0.8 * screenHeight);
        rect.maximized = true;
        return rect;
    }
    rect.x = posX;
    rect.y = ReadIniInt(kSection, "posY", -1);
    rect.width = ReadIniInt(kSection, "width", -1);
    rect.height = ReadIniInt(kSection, "height", -1);
    rect.maximized = ReadIniInt(kSection, "maximized", -1) != 0;
    return rect;
}

void NoteWindowGeometry(WindowRect* rect, bool maximized, int x, int y, int width, int height)
{
    // The last normal place is left alone, so it is still there to store and restore.
    if (maximized) {
        rect->maximized = true;
        return;
    }
    // Mirrors the posX test at start-up: a place with x below 1 would not be accepted there.
    if (x > 0) {
        rect->x = x;
        rect->y = y;
        rect->width = width;
        rect->height = height;
        rect->maximized = false;
    }
}

void StoreWindowPlacement(const WindowRect& rect)
{
    if (rect.width == 0)
        return;
    WriteIniInt(kSection, "posX", rect.x);
    WriteIniInt(kSection, "posY", rect.y);
    WriteIniInt(kSection, "width", rect.width);
    WriteIniInt(kSection, "height", rect.height);
    WriteIniInt(kSection, "maximized", rect.maximized ? 1 : 0);
}
