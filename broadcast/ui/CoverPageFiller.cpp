/*
 * Runs the library's cover page window with CoverPageFillerProc as its hook and returns whether
 * the operator confirmed. Run and hook talk through two global flags: g_bFillerModified is raised
 * by key input and exchanged pictures and makes Close ask first, and g_bFillerConfirmed is raised
 * by Confirm and becomes the return value. A double click goes to the library first and may then
 * lead to ExchangePicture.
 */
#include "broadcast/ui/CoverPageFiller.h"

#include <QApplication>
#include <QWidget>
#include <ctime>

#include "broadcast/CoverPageFill.h"
#include "outside/coverpage/ui/CpFileDialog.h"
#include "outside/coverpage/ui/ZelCpPreparedDC.h"
#include "shell/ui/MessageBox.h"

namespace {

// Close and Confirm buttons, the filler (not the editor); the other bits mean nothing to our
// library but are passed as the broadcast setup always has.
constexpr unsigned kFillerFeatures = 0x7C810;
const QString kCaption = QStringLiteral("CoverPage Filler");

// The program's main window owns the picture dialog; a filler run without one (tests) uses
// the filler window itself.
QWidget* DialogOwner(ZelCpWindow window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("mainFrame"))
            return w;
    return window;
}

void ExchangePicture(ZelCpHandle handle, ZelCpWindow window)
{
    ZelCpObjectRecord record;
    // The double click may have hit a text or another object; only a picture opens the dialog.
    if (!ZelCpGetObject(handle, &record) || record.nType != kZelCpTypePicture)
        return;
    CpFileDialog::Options options;
    options.title = QStringLiteral("Exchange Bitmap");
    options.filters = { QStringLiteral("Windows Bitmap  (*.bmp)"), QStringLiteral("Tiff  (*.tif)") };
    options.defaultSuffix = QStringLiteral("bmp");
    const CpFileDialog::Result chosen = CpFileDialog::Run(DialogOwner(window), options);
    if (chosen.path.isEmpty())
        return;
    // The last argument follows the chosen filter: 1 for the first one, the bitmaps, and 0 for
    // Tiff.
    ZelCpPicture picture = ZelCpLoadBitmap(chosen.path.toUtf8().constData(), chosen.filterIndex == 1 ? 1 : 0);
    if (!picture) {
        MessageBox::Show(window,
            QStringLiteral("The picture cannot be loaded:\n%1\n%2")
                .arg(chosen.path, QString::fromUtf8(ZelCpGetLastError())),
            QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, kCaption);
        return;
    }
    g_bFillerModified = 1;
    // The record still holds what ZelCpGetObject read, so the object is written back with only its
    // picture replaced.
    record.hPicture = picture;
    ZelCpUpdateObject(handle, &record);
    ZelCpInvalidate(window);
}

int OnCommand(ZelCpHandle handle, ZelCpWindow window, int command)
{
    switch (command) {
    case kCpCmdClose:
        // An unchanged page closes unasked; otherwise No is the one answer that keeps the window.
        if (g_bFillerModified
            && MessageBox::Show(window, QStringLiteral("Do you really want to quit?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, kCaption)
                == QMessageBox::No)
            return 0;
        ZelCpDestroyWindow(window);
        return 0;
    case kCpCmdConfirm:
        g_bFillerModified = 0;
        // The fields are read through the handle, so this comes before the window is destroyed.
        StoreConfirmedFields(handle);
        ZelCpDestroyWindow(window);
        g_bFillerConfirmed = 1;
        return 0;
    default:
        return 1;
    }
}

} // namespace

int RunCoverPageFiller(QWidget* owner, const std::string& templatePath)
{
    // Both flags outlive a run: without this reset, an earlier confirmation would be returned for
    // a template that could not be opened.
    g_bFillerConfirmed = 0;
    g_bFillerModified = 0;
    ZelCpRunWindow(templatePath.c_str(), owner, kFillerFeatures, &CoverPageFillerProc);
    return g_bFillerConfirmed;
}

int CoverPageFillerProc(
    ZelCpHandle handle, ZelCpWindow window, unsigned message, std::intptr_t wParam, std::intptr_t lParam)
{
    switch (message) {
    case kCpMsgCreate:
        g_bFillerModified = 0;
        ZelCpCreate(handle);
        SetFillerShownFields(handle, std::time(nullptr));
        return 0;
    case kCpMsgKeyDown:
    case kCpMsgChar:
        g_bFillerModified = 1;
        [[fallthrough]];
    case kCpMsgMouseMove:
    case kCpMsgLButtonDown:
    case kCpMsgLButtonUp:
        ZelCpForwardInput(handle, window, message, wParam, lParam);
        return 0;
    case kCpMsgLButtonDblClk:
        if (ZelCpForwardDoubleClick(handle, window, wParam, lParam))
            ExchangePicture(handle, window);
        return 0;
    case kCpMsgCommand:
        // The command is the low 16 bits of wParam; 0x10005 gives command 5.
        return OnCommand(handle, window, int(wParam & 0xFFFF));
    default:
        return 1;
    }
}
