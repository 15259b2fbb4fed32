/*
 * Joins the scanning library to the main window: the two commands start a scan or a choice of
 * source, and the library answers through reports that come back to OnReport. A scanned page
 * becomes a new document, an error a message box, and the end of a scan enables the window again.
 * StartScannerLink makes the single scanner, and StopScannerLink has to end it before the window
 * goes.
 */
#include "shell/ui/ScannerLink.h"

#include <strings.h>

#include "imaging/ui/ImageDocuments.h"
#include "outside/scanner/ui/SelectSource.h"
#include "shell/CommandIds.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/MessageBox.h"

namespace {
// Made with the window and ended with it.
CTwainScanner* g_scanner = nullptr;
} // namespace

CTwainScanner::~CTwainScanner()
{
    ZELTWAINExit();
}

// The library gets a callback that holds this object, so the object must live until the library
// has been ended.
bool CTwainScanner::Init(CMainFrame* frame)
{
    if (!frame)
        return false;
    if (ZELTWAINInit(frame, [this](TwainReport& report) { OnReport(report); }) != 0)
        return false;
    // Set only after the library has started with result 0; until then OnReport drops what comes
    // in.
    m_pFrame = frame;
    return true;
}

// The setting is read again for each scan, so a change counts from the next one on; 1 is used when
// none is stored.
void CTwainScanner::Acquire()
{
    // The page comes at the fax format scans are sent in now.
    ZELTWAINSetFaxFormat(ReadIniInt("Methods_Settings", "Fax_Converting", 1));
    ZELTWAINAcquire(0);
}

void CTwainScanner::SelectSource()
{
    ZELTWAINCloseSource();
    ZELTWAINSelectSource(m_pFrame);
}

void CTwainScanner::Close()
{
    ZELTWAINCloseSource();
    ZELTWAINExit();
    // From here on a late report finds no window and is ignored.
    m_pFrame = nullptr;
}

bool CTwainScanner::IsAcquiring() const
{
    return ZELTWAINIsAcquiring();
}

void CTwainScanner::OnReport(TwainReport& report)
{
    if (!m_pFrame)
        return;
    switch (report.code) {
    case kTwainPageAcquired:
        // The page is moved out of the report, so the sender must not count on report.page
        // afterwards.
        OpenScannedImage(std::move(report.page));
        break;
    case kTwainAcquireDone:
        m_pFrame->setEnabled(true);
        // The scan commands depend on IsAcquiring, so their state is asked for again once the scan
        // has ended.
        m_pFrame->UpdateCommandStates();
        break;
    case kTwainError:
        MessageBox::Show(m_pFrame, QString::fromStdString(TwainErrorText(report.error)), QMessageBox::Critical);
        break;
    default:
        break;
    }
}

// The fallback points into the record's own string and is valid only as long as the record is;
// OnReport copies it at once.
const char* TwainErrorText(const ZelTwainErrorRecord& error)
{
    // Both the code and the text must match, letter case aside; the same code with another text
    // shows that text.
    if (error.code == kTwainSourceOpenFailure && strcasecmp(error.text.c_str(), "twain source open failure") == 0)
        return "Twain Source could not be opened. Possible errors:\n1. Scanner is not attached.\n2. Scanner driver is "
               "not installed properly.";
    return error.text.c_str();
}

bool OpenScannedImage(imaging::PageImage page)
{
    return NewScannedImageDocument(std::move(page)) != nullptr;
}

void StartScannerLink(CMainFrame* frame)
{
    g_scanner = new CTwainScanner;
    g_scanner->Init(frame);
    // A second scan while one runs would meet a busy device: both commands wait for its end.
    const auto idle = [] { return g_scanner && !g_scanner->IsAcquiring(); };
    frame->SetCommandHandler(cmd::AcquireImage, { [] { g_scanner->Acquire(); }, idle, {}, {} });
    frame->SetCommandHandler(cmd::SelectScanner, { [] { g_scanner->SelectSource(); }, idle, {}, {} });
}

void StopScannerLink()
{
    if (!g_scanner)
        return;
    g_scanner->Close();
    delete g_scanner;
    // The null makes both commands report themselves disabled and lets a second call return at
    // once.
    g_scanner = nullptr;
}
