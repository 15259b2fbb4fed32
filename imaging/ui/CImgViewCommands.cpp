/*
 * Carries out the image commands on the document's page. Typically a command checks that a page of
 * a fitting depth exists, asks for options in a dialog, runs the imaging work through WaitForWork
 * and gives the new page to TakeResult, which stores it and marks the document modified. Turns and
 * mirrors go through TakeTurnedResult so that the annotations follow. Inverting works on the page
 * in place, and cutting writes two files, closes the document and opens the parts instead.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMdiArea>

#include "imaging/PageEdits.h"
#include "imaging/ui/CDlgBrightnessContrast.h"
#include "imaging/ui/CDlgCleanSettings.h"
#include "imaging/ui/CDlgDeskew.h"
#include "imaging/ui/CDlgDither.h"
#include "imaging/ui/CDlgHalftone.h"
#include "imaging/ui/CDlgRotate.h"
#include "imaging/ui/CDlgScale.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageDocuments.h"
#include "imaging/ui/ImageHost.h"
#include "imaging/ui/WaitForWork.h"
#include "outside/imaging/Dither.h"
#include "outside/imaging/DocImagePlugin.h"
#include "outside/imaging/Geometry.h"
#include "outside/imaging/Scale.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/imaging/Tone.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"

using imaging::PageImage;

namespace {
// Returns null when there is no host or MDI area, and the dialogs then open without a parent.
QWidget* MainWindowOf()
{
    ImageHost* host = GetImageHost();
    return host && host->MdiArea() ? host->MdiArea()->window() : nullptr;
}

// The deskew options stay as chosen while the program runs.
bool g_deskewWhiteBackground = true;
bool g_deskewFillBackground = true;

// The repair module sits beside the program and is loaded only for the command.
QString DocImageModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lib")
        + QLatin1String(imaging::kDocImagePluginName);
}

// The caller owns the QLibrary, because the returned function may be called only while the module
// stays loaded; unload therefore comes after the work. Null means either that loading failed,
// which is reported here, or that the symbol was not found, which gives no message.
template <class Function> Function ResolveDocImage(QLibrary& module, const char* symbol)
{
    module.setFileName(DocImageModulePath());
    if (!module.load()) {
        MessageBox::Show(MainWindowOf(), "Cannot access the ZelDocImg.dll.", QMessageBox::Warning);
        return nullptr;
    }
    return reinterpret_cast<Function>(module.resolve(symbol));
}
} // namespace

bool CImgView::HasPage() const
{
    return m_pDocument && m_pDocument->HasPage();
}

int CImgView::PageBits() const
{
    return HasPage() ? m_pDocument->m_hDIB.BitsPerPixel() : 0;
}

// The false result lets callers such as OnConvertTo report a failure. The modified flag is set
// only when a page was really taken over.
bool CImgView::TakeResult(PageImage result)
{
    if (result.IsNull() || !m_pDocument)
        return false;
    m_pDocument->SetDIB(&result);
    m_pDocument->SetModifiedFlag(true);
    return true;
}

// The null test comes before the objects are turned, so a failed turn leaves page and objects
// matching each other.
bool CImgView::TakeTurnedResult(PageImage result, bool (CAnnotation::*turnObjects)())
{
    if (result.IsNull() || !m_pDocument)
        return false;
    // The objects turn with the page, measured on the page before the turn.
    (m_pDocument->m_pAnnotation.get()->*turnObjects)();
    return TakeResult(std::move(result));
}

void CImgView::OnRotate90()
{
    if (HasPage())
        TakeTurnedResult(
            WaitForWork([this] { return imaging::Rotate90(m_pDocument->m_hDIB); }), &CAnnotation::Rotate90);
}

void CImgView::OnRotate180()
{
    if (HasPage())
        TakeTurnedResult(
            WaitForWork([this] { return imaging::Rotate180(m_pDocument->m_hDIB); }), &CAnnotation::Rotate180);
}

void CImgView::OnRotate270()
{
    if (HasPage())
        TakeTurnedResult(
            WaitForWork([this] { return imaging::Rotate270(m_pDocument->m_hDIB); }), &CAnnotation::Rotate270);
}

void CImgView::OnRotateDegree()
{
    if (!HasPage())
        return;
    CDlgRotate dialog(MainWindowOf());
    // An angle of 0 counts as Cancel, so the page is not resampled or marked modified for nothing.
    // The sign is reversed for RotateAngle: 5 in the dialog becomes -5.0.
    if (dialog.exec() != QDialog::Accepted || dialog.m_nDegrees == 0)
        return;
    const double degrees = -double(dialog.m_nDegrees);
    TakeResult(WaitForWork([this, degrees] { return imaging::RotateAngle(m_pDocument->m_hDIB, degrees); }));
}

void CImgView::OnFlipHorizontal()
{
    if (HasPage())
        TakeTurnedResult(
            WaitForWork([this] { return imaging::FlipHorizontal(m_pDocument->m_hDIB); }), &CAnnotation::FlipHorizontal);
}

void CImgView::OnFlipVertical()
{
    if (HasPage())
        TakeTurnedResult(
            WaitForWork([this] { return imaging::FlipVertical(m_pDocument->m_hDIB); }), &CAnnotation::FlipVertical);
}

void CImgView::OnInvert()
{
    if (!HasPage())
        return;
    // In place: the view lets go of the page while its colours change.
    SetImage(nullptr);
    // Invert changes m_hDIB itself and reports success as a bool, so there is no new page for
    // TakeResult and the modified flag is set here.
    const bool inverted = WaitForWork([this] { return imaging::Invert(m_pDocument->m_hDIB); });
    m_pDocument->SetDIB(nullptr);
    if (inverted)
        m_pDocument->SetModifiedFlag(true);
}

void CImgView::OnDither()
{
    // PageBits gives 0 without a page, so this one test turns away both a missing page and a 1-bit
    // one.
    if (PageBits() <= 1)
        return;
    CDlgDither dialog(PageBits(), MainWindowOf());
    if (dialog.exec() != QDialog::Accepted)
        return;
    TakeResult(WaitForWork(
        [this, &dialog] { return imaging::Dither(m_pDocument->m_hDIB, dialog.m_kernel, dialog.m_nDepth); }));
}

void CImgView::OnScale()
{
    if (!HasPage())
        return;
    CDlgScale dialog(m_pDocument->m_hDIB.Width(), m_pDocument->m_hDIB.Height(), MainWindowOf());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Capturing the dialog by reference works because WaitForWork hands back the result while the
    // dialog is still in scope.
    TakeResult(WaitForWork([this, &dialog] {
        return imaging::Scale(
            m_pDocument->m_hDIB, imaging::ScaleMethod(dialog.m_nMethod), dialog.m_nWidth, dialog.m_nHeight);
    }));
}

void CImgView::OnHalftone()
{
    if (!HasPage() || PageBits() == 1)
        return;
    CDlgHalftone dialog(0, 0, MainWindowOf());
    if (dialog.exec() != QDialog::Accepted)
        return;
    TakeResult(WaitForWork([this, &dialog] {
        return imaging::Halftone(m_pDocument->m_hDIB, imaging::HalftoneMethod(dialog.m_nMethod), dialog.m_nIntensity);
    }));
}

void CImgView::OnBrightnessContrast()
{
    if (PageBits() <= 1)
        return;
    // On a page with a grey colour table each call flips the mouse drag adjustment on or off. This
    // happens before the dialog opens, so Cancel does not undo it.
    if (pageedits::HasGreyColourTable(m_pDocument->m_hDIB))
        m_bGreyDrag = !m_bGreyDrag;
    CDlgBrightnessContrast dialog(MainWindowOf());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!TakeResult(WaitForWork([this, &dialog] {
            return imaging::BrightnessContrast(m_pDocument->m_hDIB, dialog.m_nBrightness, dialog.m_nContrast);
        })))
        QApplication::beep();
}

void CImgView::OnConvertTo(imaging::FaxForm form)
{
    if (!HasPage() || !pageedits::CanConvertTo(m_pDocument->m_hDIB, form))
        return;
    // The page keeps its physical size: rows and columns are resampled to the fax resolution.
    if (!TakeResult(WaitForWork([this, form] { return imaging::ToFaxPage(m_pDocument->m_hDIB, form); })))
        MessageBox::Show(MainWindowOf(), "Error in scaling the image.", QMessageBox::Critical);
}

void CImgView::OnDeskew()
{
    if (!HasPage())
        return;
    CDlgDeskew dialog(g_deskewWhiteBackground, g_deskewFillBackground, MainWindowOf());
    if (dialog.exec() != QDialog::Accepted)
        return;
    g_deskewWhiteBackground = dialog.m_bWhiteBackground;
    g_deskewFillBackground = dialog.m_bFillBackground;
    QLibrary module;
    auto deskew = ResolveDocImage<imaging::DeskewDibFunction>(module, imaging::kDeskewSymbol);
    if (!deskew)
        return;
    const int white = g_deskewWhiteBackground ? 1 : 0;
    const int fill = g_deskewFillBackground ? 1 : 0;
    // The module delivers its page through the last argument. If that is left null, TakeResult
    // refuses it and the document keeps its page.
    TakeResult(WaitForWork([&] {
        PageImage out;
        deskew(&m_pDocument->m_hDIB, white, 1, nullptr, fill, &out);
        return out;
    }));
    module.unload();
}

void CImgView::OnClean(bool slow)
{
    // An 8-bit page can be cleaned either way, a 1-bit page only with slow set. Other depths, and
    // 0 for no page, end here.
    if (PageBits() != 8 && !(slow && PageBits() == 1))
        return;
    const int percent = ReadIniInt(
        "Methods_Settings", slow ? pageedits::kCleanSlowKey : pageedits::kCleanFastKey, pageedits::kCleanDefault);
    QLibrary module;
    auto clean = ResolveDocImage<imaging::CleanImageFunction>(module, imaging::kCleanSymbol);
    if (!clean)
        return;
    TakeResult(WaitForWork([&] {
        PageImage out;
        clean(&m_pDocument->m_hDIB, percent, slow ? 1 : 0, &out);
        return out;
    }));
    module.unload();
}

void CImgView::OnCleanSettings()
{
    CDlgCleanSettings dialog(MainWindowOf());
    dialog.exec();
}

void CImgView::OnCutAt(QPointF imagePoint)
{
    if (!HasPage())
        return;
    const int y = int(imagePoint.y());
    // Both parts need at least one row: on a page 1000 rows high, 1 to 999 are accepted. The
    // fraction is cut off first, so a click at 0.9 counts as row 0 and is refused.
    if (y <= 0 || y >= m_pDocument->m_hDIB.Height()) {
        MessageBox::Show(MainWindowOf(), "Please click on the picture.");
        return;
    }
    if (MessageBox::Show(MainWindowOf(), "Do you really want to cut the paper in this position?", QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes) {
        m_bSkipCutLine = true;
        return;
    }
    const std::string path = m_pDocument->m_szPath;
    if (path.size() >= pageedits::kMaxCutPathLength) {
        MessageBox::Show(MainWindowOf(), "The length of the path is too long!");
        return;
    }
    // Cut mode ends only after the user has agreed and the path length has passed; after the
    // earlier returns it stays on for another try.
    EndCutMode();
    const pageedits::CutNames names = pageedits::CutFileNames(path, y);
    // Both names must be free before anything is written, because TiffAppendPage would add a page
    // to an existing file.
    for (const std::string& name : { names.first, names.second }) {
        if (QFileInfo::exists(QString::fromStdString(name))) {
            MessageBox::Show(MainWindowOf(),
                QString("The %1 temporary file could't be created. It's already exists.")
                    .arg(QString::fromStdString(name)));
            return;
        }
    }
    PageImage first;
    PageImage second;
    // The steps are joined by &&, so a failed cut writes no file and a failed first write skips
    // the second.
    const bool cut = WaitForWork([&] {
        return imaging::Cut(m_pDocument->m_hDIB, y, first, second)
            && imaging::TiffAppendPage(names.first, second, imaging::TiffCompression::None)
            && imaging::TiffAppendPage(names.second, first, imaging::TiffCompression::None);
    });
    if (!cut) {
        MessageBox::Show(MainWindowOf(), "Error in CutDIB method!");
        return;
    }
    // The parts are opened from local names after the document is closed, and no member of the
    // view is used from then on.
    CImgDoc* document = m_pDocument;
    document->OnCloseDocument();
    for (const std::string& name : { names.first, names.second })
        if (CImgDoc* part = OpenImageDocument(name))
            part->m_bTempFile = true;
}
