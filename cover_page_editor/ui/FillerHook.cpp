/*
 * Handles the filler window's messages: it notes changes, passes input on to the library and
 * carries out OK, Close and Save As. Saves go through SavePage, which keeps g_modified true to the
 * outcome, and Close relies on that flag to decide whether to ask. g_szCoverPagePath must name the
 * template before the window runs, because OK and Close save beside it.
 */
#include "cover_page_editor/ui/FillerHook.h"

#include <QApplication>
#include <QWidget>

#include "cover_page_editor/TitlorRules.h"
#include "outside/coverpage/ui/CpFileDialog.h"
#include "outside/coverpage/ui/ZelCpPreparedDC.h"
#include "shell/ui/MessageBox.h"

std::string g_szCoverPagePath;

namespace {

bool g_modified = false;
// Counts from 1 as the dialog does, and keeps the last choice for the next Save As while the
// program runs.
int g_saveAsFilterIndex = 1;

// Null when no frame with this name exists.
QWidget* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("titlorMainFrame"))
            return w;
    return nullptr;
}

// Saves the page; a failure is said and leaves the page marked as changed.
bool SavePage(ZelCpHandle handle, const std::string& path, int mode, int format)
{
    g_modified = false;
    if (ZelCpSaveImage(handle, path.c_str(), mode, format))
        return true;
    // Set even if the page was unchanged before the attempt, so Close will ask about it.
    g_modified = true;
    MessageBox::Show(MainWindow(),
        QStringLiteral("Cannot save the cover page to %1.\n%2")
            .arg(QString::fromStdString(path), QString::fromUtf8(ZelCpGetLastError())),
        QMessageBox::Warning);
    return false;
}

bool SaveBesideTemplate(ZelCpHandle handle)
{
    return SavePage(handle, FillerOutputPath(g_szCoverPagePath), 1, 0);
}

void ExchangePicture(ZelCpHandle handle, ZelCpWindow window)
{
    ZelCpObjectRecord record;
    if (!ZelCpGetObject(handle, &record) || record.nType != kZelCpTypePicture)
        return;
    CpFileDialog::Options options;
    options.title = QStringLiteral("Exchange Bitmap");
    options.filters = { QStringLiteral("Windows Bitmap  (*.bmp)"), QStringLiteral("Tiff  (*.tif)") };
    options.defaultSuffix = QStringLiteral("bmp");
    const CpFileDialog::Result chosen = CpFileDialog::Run(MainWindow(), options);
    if (chosen.path.isEmpty() || chosen.filterIndex != 1)
        return;
    ZelCpPicture picture = ZelCpLoadBitmap(chosen.path.toUtf8().constData(), 1);
    if (!picture)
        return;
    record.hPicture = picture;
    if (!ZelCpUpdateObject(handle, &record)) {
        MessageBox::Show(MainWindow(),
            QStringLiteral("The picture cannot be used:\n%1\n%2")
                .arg(chosen.path, QString::fromUtf8(ZelCpGetLastError())),
            QMessageBox::Warning);
        // The object did not take the picture, so it is freed here; after a successful update it
        // stays, as the object now uses it.
        ZelCpFreeBitmap(picture);
        return;
    }
    g_modified = true;
    ZelCpInvalidate(window);
}

void SaveAs(ZelCpHandle handle)
{
    CpFileDialog::Options options;
    options.title = QStringLiteral("Save Cover Page As...");
    for (const SaveAsFormat& f : kSaveAsFormats)
        options.filters << QString::fromLatin1(f.filter);
    options.filterIndex = g_saveAsFilterIndex;
    options.defaultSuffix = QStringLiteral("tif");
    options.save = true;
    const CpFileDialog::Result chosen = CpFileDialog::Run(MainWindow(), options);
    // The index goes into kSaveAsFormats below, so anything outside 1 to 5 ends here. Index 3
    // picks entry 2, with mode 1 and format 4.
    if (chosen.path.isEmpty() || chosen.filterIndex < 1 || chosen.filterIndex > kSaveAsFormatCount)
        return;
    // Remembered before saving, so the choice is kept even if the save fails.
    g_saveAsFilterIndex = chosen.filterIndex;
    const SaveAsFormat& f = kSaveAsFormats[chosen.filterIndex - 1];
    SavePage(handle, chosen.path.toStdString(), f.mode, f.format);
}

int OnCommand(ZelCpHandle handle, ZelCpWindow window, int command)
{
    switch (command) {
    case kCpCmdOk:
        // OK saves but leaves the window open; SavePage has already reported a failure.
        SaveBesideTemplate(handle);
        return 0;
    case kCpCmdClose:
        if (g_modified) {
            const int answer = MessageHandling(4);
            // Answer 2 keeps the window open and 6 saves first; any other answer closes it and
            // drops the changes.
            if (answer == 2)
                return 0;
            // A page that could not be saved stays open rather than being lost.
            if (answer == 6 && !SaveBesideTemplate(handle))
                return 0;
        }
        ZelCpDestroyWindow(window);
        return 0;
    case kCpCmdSaveAs:
        SaveAs(handle);
        return 0;
    default:
        return 1;
    }
}

} // namespace

bool FillerModified()
{
    return g_modified;
}

int FillerHookProc(ZelCpHandle handle, ZelCpWindow window, unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    switch (message) {
    case kCpMsgCreate:
        // The flag outlives the window, so changes left from an earlier page must not count for
        // this one.
        g_modified = false;
        ZelCpCreate(handle);
        return 0;
    case kCpMsgKeyDown:
    case kCpMsgChar:
        // Any key message marks the page as changed, even one that alters no text, and is then
        // forwarded like mouse input.
        g_modified = true;
        [[fallthrough]];
    case kCpMsgMouseMove:
    case kCpMsgLButtonDown:
    case kCpMsgLButtonUp:
        ZelCpForwardInput(handle, window, message, wParam, lParam);
        return 0;
    case kCpMsgLButtonDblClk:
        // The library handles the double click first; a picture is offered for exchange only if it
        // returns nonzero.
        if (ZelCpForwardDoubleClick(handle, window, wParam, lParam))
            ExchangePicture(handle, window);
        return 0;
    case kCpMsgCommand:
        return OnCommand(handle, window, int(wParam & 0xFFFF));
    default:
        return 1;
    }
}
