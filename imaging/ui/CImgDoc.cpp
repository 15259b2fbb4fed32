/*
 * Holds one open image document: its current page in m_hDIB, where that page came from, its
 * annotations and its link to the view. Pages come from a scan, the clipboard, an image file or a
 * rendered text file, and LoadPage is the common path for the last three. The view works on a
 * pointer to m_hDIB, so code that replaces the page first calls DetachView and afterwards SetDIB
 * to show the result. Closing and changing pages ask about unsaved image changes first and about
 * annotations second.
 */
#include "imaging/ui/CImgDoc.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "imaging/DisplayImage.h"
#include "imaging/DisplayMode.h"
#include "imaging/FaxFormatCheck.h"
#include "imaging/ImageFileType.h"
#include "imaging/PageLoader.h"
#include "imaging/TextDocument.h"
#include "imaging/ui/CDlgImageInfo.h"
#include "imaging/ui/CDlgTextConversion.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageDocuments.h"
#include "imaging/ui/ImageHost.h"
#include "outside/imaging/ImagingError.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"

namespace {
// One handler for all documents; while it is set, Save hands everything to it.
CImgDoc::SaveHandler g_saveHandler;

QWidget* DialogParent(const CImgDoc& doc)
{
    // Null while no view is attached; the message box then has no parent.
    return doc.GetImgView();
}

QString PathText(const std::string& path)
{
    return QString::fromStdString(path);
}

// Dialogs of the document stand over the main window (the document's frame may not show yet).
QWidget* MainWindow()
{
    ImageHost* host = GetImageHost();
    return host && host->MdiArea() ? host->MdiArea()->window() : nullptr;
}
} // namespace

void CImgDoc::SetSaveHandler(SaveHandler handler)
{
    g_saveHandler = std::move(handler);
}

bool CopyDibResolution(imaging::PageImage& to, const imaging::PageImage& from)
{
    if (to.IsNull() || from.IsNull())
        return false;
    to.SetPixelsPerMeter(from.XPixelsPerMeter(), from.YPixelsPerMeter());
    return true;
}

CImgDoc::CImgDoc() = default;
CImgDoc::~CImgDoc()
{
    // The view may outlive the document by a moment while its frame is torn down.
    if (m_pView)
        m_pView->ForgetDocument();
}

void CImgDoc::AttachView(CImgView* view, QMdiSubWindow* frame)
{
    m_pView = view;
    m_pFrame = frame;
}

void CImgDoc::SetTitle(const std::string& path)
{
    // Without a view the title is built from zero flags and a default zoom. The text is kept in
    // m_title even when there is no frame to show it.
    std::uint16_t flags = 0;
    display::ZoomRatio zoom;
    if (m_pView) {
        flags = m_pView->DisplayFlags();
        zoom = m_pView->ZoomRatio();
    }
    m_title = QString::fromStdString(display::DocumentTitle(path, m_nPages, m_nCurPage, flags, zoom));
    if (m_pFrame)
        m_pFrame->setWindowTitle(m_title);
}

bool CImgDoc::OnNewDocument(imaging::PageImage scanned)
{
    // No scan is not an error: the document simply stays empty. A scan without a view to show it
    // is refused.
    if (scanned.IsNull())
        return true;
    if (!m_pView)
        return false;
    DetachView();
    m_hDIB = std::move(scanned);
    // Save looks for this name at the end of the path and then goes to Save As, since there is no
    // file to write back to.
    m_szPath = "UNTITLED";
    m_nFileType = kFileTypeBmp;
    m_bNewImage = true;
    SetModifiedFlag(true);
    // Null means show what m_hDIB already holds.
    SetDIB(nullptr);
    UpdatePageIndicator();
    CheckFaxFormat();
    return true;
}

bool CImgDoc::OnOpenDocument(const std::string& path)
{
    // A file that failed to load, or whose text conversion was cancelled, does not get into the
    // recent list.
    if (!LoadPage(path.c_str(), 0))
        return false;
    if (ImageHost* host = GetImageHost())
        host->AddToRecentFileList(m_szPath);
    CheckFaxFormat();
    return true;
}

bool CImgDoc::LoadPage(const char* path, int page)
{
    // A null path keeps the current one; GoToPage uses this to change the page within the same
    // document.
    if (path)
        m_szPath = path;
    bool cancelled = false;
    bool loaded = false;
    if (m_bPasted) {
        // Checked before the view is detached, so an empty clipboard leaves the page on show.
        if (!QGuiApplication::clipboard()->mimeData() || !QGuiApplication::clipboard()->mimeData()->hasImage())
            return false;
        DetachView();
        loaded = LoadFromClipboard();
    } else if (IsTextDocument()) {
        DetachView();
        // The text was rendered once at opening, so changing pages only moves images in memory and
        // does not ask for the layout again.
        loaded = MovePage(page);
    } else {
        DetachView();
        // Frees the old page before the new one is read; if reading fails the document has no
        // page.
        m_hDIB = {};
        loaded = LoadFromFile(page, &cancelled);
    }

    if (loaded && !m_bPasted) {
        // Set only now because MovePage needs the old number to put the outgoing page back. After
        // a failure the old number stays.
        m_nCurPage = std::uint16_t(page);
        WriteIniString("StartUp", "Last Opened Image File", m_szPath);
    } else if (!loaded && !cancelled) {
        // A cancelled text conversion is the user's own choice and gets no message.
        ImageHost* host = GetImageHost();
        if (host && host->IsDroppingFile())
            MessageBox::Show(DialogParent(*this),
                QString("Cannot determine the file format of '%1'.").arg(PathText(m_szPath)), QMessageBox::Critical);
        else
            MessageBox::Show(DialogParent(*this), "Loading image has failed!", QMessageBox::Warning);
        ShowTiffError();
    }
    // From here on everything also runs after a failed load, so that the view, which was detached
    // above, gets the new page or is told there is none.
    if (!m_pAnnotation->LoadForPage(m_szPath, 0))
        MessageBox::Show(DialogParent(*this),
            QString("The annotations stored in %1 cannot be used: %2.")
                .arg(PathText(m_szPath), QString::fromStdString(m_pAnnotation->LastRefusal())),
            QMessageBox::Warning);
    m_pAnnotation->SetPage(m_nCurPage);
    UpdatePageIndicator();
    SetDIB(nullptr);
    m_bNoteFontChosen = false;
    return loaded;
}

bool CImgDoc::LoadFromClipboard()
{
    imaging::PageImage page = PageImageFromQImage(QGuiApplication::clipboard()->image());
    if (page.IsNull())
        return false;
    // m_hDIB is replaced only after the conversion worked.
    m_hDIB = std::move(page);
    m_bNewImage = true;
    return true;
}

bool CImgDoc::MovePage(int page)
{
    if (page < 0 || std::size_t(page) >= m_hTextPages.size())
        return false;
    // The slot of the current page is empty while m_hDIB holds its image. Going from page 0 to 2
    // puts the image back in slot 0 and empties slot 2. Asking for the current page again puts it
    // back and takes it out, which changes nothing.
    m_hTextPages[m_nCurPage] = std::move(m_hDIB);
    m_hDIB = std::move(m_hTextPages[std::size_t(page)]);
    return true;
}

bool CImgDoc::LoadFromFile(int page, bool* cancelled)
{
    // Clears older errors so that ShowTiffError reports only what this load caused.
    imaging::ClearLastError();
    // The type is detected once and then kept, so later page changes skip this.
    if (!IsKnownFileType(m_nFileType))
        m_nFileType = DetectImageFileType(m_szPath);
    if (m_nFileType == kFileTypeText)
        return LoadTextPages(page, cancelled);
    if (m_nFileType == kFileTypeUnknown)
        return false;
    LoadedPage loaded = LoadImageFilePage(m_szPath, m_nFileType, page);
    if (loaded.page.IsNull())
        return false;
    m_hDIB = std::move(loaded.page);
    // The count must fit 16 bits and is at least 1: 0 becomes 1, 70000 becomes 65535.
    m_nPages = std::uint16_t(std::clamp(loaded.pageCount, 1, 0xFFFF));
    return true;
}

bool CImgDoc::LoadTextPages(int page, bool* cancelled)
{
    // The fax conversion setting, 1 when absent, selects the resolution the dialog starts with.
    const textdoc::Resolution preset = textdoc::PresetResolution(ReadIniInt("Methods_Settings", "Fax_Converting", 1));
    CDlgTextConversion dialog(preset.xDpi, preset.yDpi, MainWindow());
    if (dialog.exec() != QDialog::Accepted) {
        *cancelled = true;
        return false;
    }
    imaging::TextPageParams params;
    params.path = m_szPath;
    params.pageWidth = dialog.m_nPageWidth;
    params.pageHeight = dialog.m_nPageHeight;
    params.xMargin = dialog.m_nXMargin;
    params.yMargin = dialog.m_nYMargin;
    params.xDpi = dialog.m_nXDpi;
    params.yDpi = dialog.m_nYDpi;
    params.lineSpacing = dialog.m_nLineSpacing;
    params.tabStops = textdoc::ParseTabStops(dialog.m_szTabs.toStdString());
    params.fontFace = dialog.m_font.family().left(32).toStdString();
    // Qt gives -1 for a font sized in pixels, which becomes 1 point here.
    params.fontPoints = std::max(1, dialog.m_font.pointSize());
    // The unit value and the style bits share one field, so the unit goes in first and the styles
    // are added with OR.
    params.flags = dialog.m_nUnit;
    if (dialog.m_font.italic())
        params.flags |= imaging::kTextItalic;
    // Only the exact bold weight counts; demi-bold or black is drawn without the flag.
    if (dialog.m_font.weight() == QFont::Bold)
        params.flags |= imaging::kTextBold;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    textdoc::RenderedText rendered = textdoc::RenderTextFile(params);
    // Restored before any message box, which would otherwise show the wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (rendered.failed) {
        MessageBox::Show(MainWindow(), "Error converting ASCII to image !!!", QMessageBox::Warning);
        return false;
    }
    // Also catches a rendering with no pages, and a negative page, which turns into a huge number
    // in the cast. The pages held so far are still untouched.
    if (std::size_t(page) >= rendered.pages.size())
        return false;
    // The operator sends what was drawn, so a silent cut would lose text unnoticed.
    if (rendered.cut)
        MessageBox::Show(MainWindow(),
            QString("The text of %1 does not fit on %2 pages: the text after page %2 was left out.")
                .arg(PathText(m_szPath))
                .arg(textdoc::kMaxTextPages),
            QMessageBox::Warning);
    m_hTextPages = std::move(rendered.pages);
    m_nPages = std::uint16_t(m_hTextPages.size());
    // Taking the page out leaves its slot empty, as MovePage expects for the current page.
    m_hDIB = std::move(m_hTextPages[std::size_t(page)]);
    return true;
}

imaging::PageImage CImgDoc::CopyOfPage(int index) const
{
    // The page in memory comes first because it carries unsaved changes, and for a text document
    // its slot in m_hTextPages is empty. Other pages are copied from their slot or read from the
    // file again. An index out of range, or another page of a pasted image, gives a null image.
    if (index == m_nCurPage && HasPage())
        return m_hDIB.Copy();
    if (IsTextDocument())
        return index >= 0 && std::size_t(index) < m_hTextPages.size() ? m_hTextPages[std::size_t(index)].Copy()
                                                                      : imaging::PageImage();
    if (m_bPasted || !IsKnownFileType(m_nFileType) || index < 0 || index >= m_nPages)
        return {};
    return LoadImageFilePage(m_szPath, m_nFileType, index).page;
}

void CImgDoc::SetDIB(imaging::PageImage* image)
{
    // With an image the document takes over its contents and the caller's object is left
    // moved-from. With null the current page stays and only the palette and the view are
    // refreshed.
    if (image) {
        DetachView();
        m_hDIB = std::move(*image);
    }
    RebuildPalette();
    if (m_pView)
        m_pView->SetImage(HasPage() ? &m_hDIB : nullptr);
}

void CImgDoc::DetachView()
{
    // Takes the pointer to m_hDIB away from the view, so it cannot paint from a page that is being
    // replaced. SetDIB gives it back.
    if (m_pView)
        m_pView->SetImage(nullptr);
}

void CImgDoc::RebuildPalette()
{
    m_pPalette = HasPage() ? m_hDIB.Palette() : std::vector<imaging::Rgb>();
}

void CImgDoc::CheckFaxFormat()
{
    if (!HasPage())
        return;
    const FaxFormatFindings findings
        = CheckFaxPage(m_hDIB.Width(), m_hDIB.BitsPerPixel(), m_hDIB.XDpi(), m_hDIB.YDpi());
    ImageHost* host = GetImageHost();
    if (!host)
        return;
    // Each warning has its own setting, on when absent, whose key goes to the host with the text.
    // A page with both problems brings up both warnings.
    if (ReadIniInt(kFaxCheckSection, kCheckSizeKey, 1) != 0 && findings.wrongWidth)
        host->ShowSettingWarning(kFaxCheckSection, kCheckSizeKey, kWrongWidthCaption, kWrongWidthText);
    if (ReadIniInt(kFaxCheckSection, kCheckDpiKey, 1) != 0 && findings.wrongResolution)
        host->ShowSettingWarning(kFaxCheckSection, kCheckDpiKey, kWrongResolutionCaption, kWrongResolutionText);
}

void CImgDoc::UpdatePageIndicator()
{
    if (!HasPage())
        return;
    if (ImageHost* host = GetImageHost()) {
        // Pages count from 0 inside and from 1 on screen: m_nCurPage 2 shows as 3.
        host->SetStatusPaneText(ImageHost::kPageNumberPane, QString::number(m_nCurPage + 1));
        host->SetStatusPaneText(ImageHost::kPageCountPane, QString::number(m_nPages));
    }
    SetTitle(m_szPath);
}

void CImgDoc::ShowTiffError()
{
    if (imaging::GetLastError() != 0)
        MessageBox::Show(DialogParent(*this), QString::fromStdString(imaging::GetErrorText()), QMessageBox::Warning);
}

bool CImgDoc::Save(bool saveAs)
{
    if (g_saveHandler)
        return g_saveHandler(*this, saveAs);
    // A rendered text file can only be saved under another type.
    if (saveAs || m_szPath.ends_with("UNTITLED") || m_bPasted || !IsKnownFileType(m_nFileType)
        || m_nFileType == kFileTypeText)
        return OnFileSaveAs();
    return SaveImage(nullptr, 0, true, false);
}

bool CImgDoc::CanCloseFrame()
{
    if (IsModified()) {
        const auto answer = MessageBox::Show(DialogParent(*this), QString("Save changes to %1").arg(PathText(m_szPath)),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        // A save that did not happen keeps the window and the changes.
        if (answer == QMessageBox::Yes) {
            if (!Save(false))
                return false;
            // The changes are on disk now, so a later check of the flag does not ask about them
            // again.
            SetModifiedFlag(false);
        }
    }
    // The annotations are asked about even when the image is unchanged, and the answer does not
    // stop the closing.
    PromptAnnotationSave();
    return true;
}

bool CImgDoc::SaveModified()
{
    if (!IsModified()) {
        PromptAnnotationSave();
        return true;
    }
    const auto answer = MessageBox::Show(DialogParent(*this),
        QString("The [%1] image has changed.\nDo you want to save changes?").arg(PathText(m_szPath)),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    // A new image, such as a scan or a paste, is saved as if by Save As. A save that fails or is
    // cancelled counts as Cancel here.
    if (answer == QMessageBox::Yes && !Save(m_bNewImage))
        return false;
    PromptAnnotationSave();
    return true;
}

void CImgDoc::OnCloseDocument()
{
    if (m_bTempFile) {
        const auto answer = MessageBox::Show(DialogParent(*this), "Do you want to keep the temp file?",
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        // The file is deleted only on a clear No. A failed deletion is reported and the document
        // still closes.
        if (answer == QMessageBox::No && !QFile::remove(PathText(m_szPath)))
            MessageBox::Show(DialogParent(*this), QString("%1 temp file couldn't be deleted!").arg(PathText(m_szPath)));
    }
    PromptAnnotationSave();
    m_hTextPages.clear();
    m_pPalette.clear();
    // Comes last, so nothing here touches the document once it has been handed over.
    CloseImageDocument(this);
}

void CImgDoc::OnCloseImmediately()
{
    if (SaveModified())
        OnCloseDocument();
}

void CImgDoc::OnImageInfo()
{
    if (!GetImgView())
        return;
    CDlgImageInfo dialog(*this, MainWindow());
    dialog.exec();
}

void CImgDoc::OnEditCopy()
{
    if (!HasPage())
        return;
    // copy gives the clipboard pixels of its own, which stay valid when this page changes or is
    // freed. The resolution is set on the copy so that the physical size goes along.
    QImage image = DisplayImageOf(m_hDIB).copy();
    image.setDotsPerMeterX(m_hDIB.XPixelsPerMeter());
    image.setDotsPerMeterY(m_hDIB.YPixelsPerMeter());
    QGuiApplication::clipboard()->setImage(image);
}

bool CImgDoc::CanPaste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

void CImgDoc::OnEditPaste()
{
    OpenPastedImageDocument();
}

void CImgDoc::OnNextPage()
{
    if (CanNextPage())
        GoToPage(m_nCurPage + 1);
}

void CImgDoc::OnPrevPage()
{
    if (CanPrevPage())
        GoToPage(m_nCurPage - 1);
}

void CImgDoc::GoToPage(int page)
{
    if (IsModified()) {
        const auto answer
            = MessageBox::Show(DialogParent(*this), "The image has changed.\nDo you want to save changes?",
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // A save that did not happen keeps the page and its changes.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !Save(false)))
            return;
    }
    // Must come before LoadPage, which loads the annotations anew.
    PromptAnnotationSave();
    LoadPage(nullptr, page);
    m_pAnnotation->SetPage(m_nCurPage);
    UpdatePageIndicator();
}

void CImgDoc::OnFilePrint()
{
    if (!HasPage())
        return;
    ImageHost* host = GetImageHost();
    QPrinter own;
    // The host's printer is preferred; the local one serves when there is none, and its settings
    // end with this call.
    QPrinter& printer = host && host->Printer() ? *host->Printer() : own;
    printer.setFromTo(1, m_nPages);
    QPrintDialog dialog(&printer, DialogParent(*this));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Anything but the current page choice prints the whole document.
    PrintPages(printer, printer.printRange() != QPrinter::CurrentPage);
}

// Prints the current page or all pages on a printer that is already set up, one image page to a
// sheet. Returns false when there is no page, the painter cannot start or a page cannot be loaded;
// in the last case the pages before it have already been drawn.
bool CImgDoc::PrintPages(QPrinter& printer, bool allPages)
{
    if (!HasPage())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int first = allPages ? 0 : m_nCurPage;
    const int last = allPages ? m_nPages - 1 : m_nCurPage;
    bool complete = true;
    for (int i = first; i <= last; ++i) {
        // The page shown is printed as it is in memory, so unsaved changes print and stay.
        imaging::PageImage other;
        if (i != m_nCurPage) {
            other = CopyOfPage(i);
            if (other.IsNull()) {
                MessageBox::Show(DialogParent(*this), "Loading image has failed!", QMessageBox::Warning);
                ShowTiffError();
                complete = false;
                break;
            }
        }
        const imaging::PageImage& page = i == m_nCurPage ? m_hDIB : other;
        // begin has already opened the first sheet. The new sheet is asked for only after the page
        // was loaded, so a failed load adds no blank one.
        if (i != first)
            printer.newPage();
        // Physical size from the page's resolution, reduced to fit the paper when larger.
        const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
        // A missing horizontal resolution counts as 200 dpi, and a missing vertical one takes the
        // horizontal value.
        const double xDpi = page.XDpi() > 0 ? page.XDpi() : 200.0;
        const double yDpi = page.YDpi() > 0 ? page.YDpi() : xDpi;
        QSizeF size(page.Width() * printer.resolution() / xDpi, page.Height() * printer.resolution() / yDpi);
        // A page 1700 pixels wide at 200 dpi needs 5100 dots on a 600 dpi printer; if the paper
        // has 4800, everything shrinks by about 0.94. The 1.0 keeps small pages from being
        // enlarged, and one factor for both directions keeps the proportions set by the two
        // resolutions.
        const double shrink = std::min({ 1.0, paper.width() / size.width(), paper.height() / size.height() });
        size *= shrink;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), size), DisplayImageOf(page));
    }
    painter.end();
    return complete;
}

int CImgDoc::PromptAnnotationSave()
{
    // The annotation object gets the two questions as callbacks, so it needs no dialogs of its
    // own: the first asks whether to save, the second asks for a file name and returns nothing
    // when the user cancels.
    return m_pAnnotation->SaveIfChanged(
        [this] {
            return MessageBox::Show(DialogParent(*this), "The annotation has changed.\nDo you want to save it?",
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes;
        },
        []() -> std::optional<std::string> {
            std::string name = "*.ann";
            if (!theApp.PromptFileName(
                    name, "Save Annotation and Image File", kAnnotationFileFilter, 0, false, nullptr))
                return std::nullopt;
            return name;
        });
}

void CImgDoc::RepaintAnnotationArea()
{
    QRectF area;
    // Repaints just the area the annotation reports as changed; without such an area or without a
    // view nothing happens.
    if (m_pAnnotation->GetUpdateRect(&area) && m_pView)
        m_pView->RepaintImageArea(area);
}
