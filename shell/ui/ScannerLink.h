#pragma once

#include "outside/imaging/PageImage.h"
#include "outside/scanner/ZelTwain.h"

class CMainFrame;

// The main window's scanner: Select Scanner/Camera and Acquire Image, the scanning library's
// reports handled on the window's thread, each scanned page opened as a new document.
class CTwainScanner {
public:
    ~CTwainScanner();

    // Failure when there is no window; the library then reports nothing.
    bool Init(CMainFrame* frame);
    void Acquire();
    void SelectSource();
    void Close();
    bool IsAcquiring() const;

    // One report of the library (a page, the end of the acquisition, an error).
    void OnReport(TwainReport& report);

private:
    CMainFrame* m_pFrame = nullptr;
};

// The scanner's commands in the main window, and the scanner's start and end with it.
void StartScannerLink(CMainFrame* frame);
void StopScannerLink();

// The text an error report shows: the fixed explanation of a source that could not be opened,
// else the library's own text.
const char* TwainErrorText(const ZelTwainErrorRecord& error);

// Opens the page as a new untitled image document; false when no image document opened.
bool OpenScannedImage(imaging::PageImage page);
