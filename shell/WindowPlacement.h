#pragma once

// The main window's place, kept in [Window size] of the program ini.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// Where the window first shows: the stored place, or 80 % of the screen at a 10 % offset
// when no place is stored (posX missing or below 1); maximized unless "maximized" is 0.
WindowRect InitialWindowPlacement(int screenWidth, int screenHeight);

// Each resize: maximized sets the flag; otherwise a window whose left edge is right of 0
// has its place noted and the flag cleared (a window pushed off the left keeps the last).
void NoteWindowGeometry(WindowRect* rect, bool maximized, int x, int y, int width, int height);

// Writes the place when one was ever noted (width not 0).
void StoreWindowPlacement(const WindowRect& rect);
