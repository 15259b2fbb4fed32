// The Annotation menu's commands of the image document and the burn-in.
#include <QFontDialog>
#include <QGuiApplication>
#include <QMdiArea>

#include "imaging/AnnotationBurnIn.h"
#include "imaging/ImageFileType.h"
#include "imaging/ImageSaving.h"
#include "imaging/ui/CDlgLineWidth.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageHost.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"

namespace {
// The annotation set does not get this number as an object type: OnAnnoObject passes kStamp
// instead and marks the difference with m_bPersonalized.
constexpr int kPersonalizedStamp = 21;
constexpr int kStamp = 3;
constexpr int kNote = 2;

// Parent for the dialogs and message boxes. It is null without an image host or MDI area, and a Qt
// dialog then opens without a parent.
QWidget* MainWindowOf()
{
    ImageHost* host = GetImageHost();
    return host && host->MdiArea() ? host->MdiArea()->window() : nullptr;
}

void ShowToolBarFor(int kind)
{
    if (ImageHost* host = GetImageHost())
        host->ShowAnnotationToolBar(kind);
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// While this is empty, RunNoteFontDialog opens the Qt font dialog. A chooser stored here replaces
// that dialog for all documents, not just one.
CImgDoc::NoteFontChooser g_noteFontChooser;
} // namespace

void CImgDoc::SetNoteFontChooser(NoteFontChooser chooser)
{
    g_noteFontChooser = std::move(chooser);
}

// Keeps the chosen font in two forms: m_nFontHeight in tenths of a point, and m_font sized in
// pixels for the given resolution. Returns false on cancel, before anything in the annotation has
// changed.
bool CImgDoc::RunNoteFontDialog(int dpi)
{
    CAnnotation& annotation = *m_pAnnotation;
    QFont start = annotation.m_font;
    // m_font may carry a pixel size from an earlier choice, so the point size offered comes from
    // the tenths: 120 gives 12. The lower bound of 1 matters because Qt refuses a point size of 0
    // or less.
    start.setPointSize(std::max(1, annotation.m_nFontHeight / 10));
    std::optional<QFont> chosen;
    if (g_noteFontChooser) {
        chosen = g_noteFontChooser(start);
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, start, MainWindowOf(), QString());
        if (ok)
            chosen = font;
    }
    if (!chosen)
        return false;
    // Rounds to the nearest tenth of a point: 10.5 points give 105, and 8.25 points give 83.
    const int tenths = int(chosen->pointSizeF() * 10 + 0.5);
    annotation.m_nFontHeight = tenths;
    annotation.m_font = *chosen;
    // A page without a resolution is taken at the 200 dpi a fax page has.
    annotation.m_font.setPixelSize(std::max(1, NoteFontPixelHeight(tenths, dpi > 0 ? dpi : 200)));
    ZelAnnoSetFont(annotation.Set(), annotation.m_font);
    annotation.SetModified(true);
    return true;
}

// Hands a stamp picture to the annotation set and returns true when the set took it. The
// personalised stamp reuses the file name remembered in the settings and asks only while none is
// stored. The ordinary stamp starts with an empty name, so it asks each time.
bool CImgDoc::ChooseStampPicture(bool personalized)
{
    std::string name = personalized ? ReadIniString("Personalized Stamp", "FileName", "") : std::string();
    if (name.empty()) {
        if (!theApp.PromptFileName(name, "Open Form File",
                "Tiff Files |*.TIF;*.TIFF|Bitmap Files |*.BMP|Jpeg Files |*.JPG|All Files  |*.*||",
                CBroadcastApp::kFileMustExist, true, nullptr))
            return false;
        if (personalized)
            WriteIniString("Personalized Stamp", "FileName", name);
    }
    return ZelAnnoSetStampBitmap(m_pAnnotation->Set(), LoadStampPicture(name)) != 0;
}

// Switches the set to a drawing tool and shows the matching toolbar. The current selection is
// dropped first, whichever tool follows. Stamps need a picture and notes a font before the object
// type is set; the other types go straight to the set.
void CImgDoc::OnAnnoObject(int type)
{
    const ZelAnnoSet set = m_pAnnotation->Set();
    m_pAnnotation->DeselectAll();
    if (type == kStamp) {
        m_pAnnotation->m_bPersonalized = false;
        m_pAnnotation->DeselectAll();
        // The result is not looked at, so the stamp tool becomes active even when the file dialog
        // is cancelled. The personalised stamp below differs: without a picture, the tool and
        // m_bPersonalized stay as they were.
        ChooseStampPicture(false);
        ZelAnnoSetObjectType(set, kStamp);
        ShowToolBarFor(kStamp);
    } else if (type == kPersonalizedStamp) {
        m_pAnnotation->DeselectAll();
        if (ChooseStampPicture(true)) {
            ZelAnnoSetObjectType(set, kStamp);
            m_pAnnotation->m_bPersonalized = true;
            ShowToolBarFor(kStamp);
        }
    } else if (type == kNote) {
        // The font is asked for once per document, at the first note. Cancelling leaves the flag
        // unset and the object type unchanged, so the next try asks again.
        if (!m_bNoteFontChosen) {
            if (!RunNoteFontDialog(NoteFontDpi(m_hDIB)))
                return;
            m_bNoteFontChosen = true;
        }
        ZelAnnoSetFont(set, m_pAnnotation->m_font);
        ZelAnnoSetObjectType(set, kNote);
        ShowToolBarFor(kNote);
    } else {
        ZelAnnoSetObjectType(set, type);
        ShowToolBarFor(type);
    }
    RepaintAnnotationArea();
}

void CImgDoc::OnAnnoFont()
{
    if (RunNoteFontDialog(NoteFontDpi(m_hDIB))) {
        // A font chosen from the menu counts as the first choice too, so the note tool will not
        // ask for one again.
        m_bNoteFontChosen = true;
        RepaintAnnotationArea();
    }
}

void CImgDoc::OnAnnoLineWidth()
{
    const ZelAnnoSet set = m_pAnnotation->Set();
    CDlgLineWidth dialog(ZelAnnoGetLineWidth(set), MainWindowOf());
    if (dialog.exec() == QDialog::Accepted)
        ZelAnnoSetLineWidth(set, dialog.m_nWidth);
}

void CImgDoc::OnAnnoStampImage()
{
    m_pAnnotation->m_bPersonalized = false;
    if (ChooseStampPicture(false)) {
        RepaintAnnotationArea();
        OnAnnoSelect();
    }
}

// Leaves drawing for select mode. The drawing in progress is ended first; then the toolbar is
// chosen by the type of the selected object.
void CImgDoc::OnAnnoSelect()
{
    const ZelAnnoSet set = m_pAnnotation->Set();
    ZelAnnoEndDrawing(set);
    ShowToolBarFor(ZelAnnoGetSelectedType(set));
    ZelAnnoSetSelectMode(set, 1);
    RepaintAnnotationArea();
}

// Yes stores the set in the document's own file, No writes it to a separate annotation file, and
// Cancel does neither.
void CImgDoc::OnAnnoSave()
{
    const auto answer = MessageBox::Show(MainWindowOf(), "Save annotation in the TIFF file as data?",
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        if (!m_pAnnotation->SaveToTiff(m_szPath, 0))
            MessageBox::Show(MainWindowOf(), QString("The annotation cannot be saved in %1.").arg(Text(m_szPath)),
                QMessageBox::Warning);
    } else if (answer == QMessageBox::No) {
        std::string name = "*.ann";
        // SaveToFile runs only after a name was chosen, so cancelling the prompt ends quietly,
        // without the error message.
        if (theApp.PromptFileName(name, "Save Annotation and Image File", kAnnotationFileFilter, 0, false, nullptr)
            && !m_pAnnotation->SaveToFile(name))
            MessageBox::Show(MainWindowOf(),
                QString("%1 cannot be written: %2.").arg(Text(name), Text(m_pAnnotation->LastRefusal())),
                QMessageBox::Warning);
    }
}

// Fits the set to the page on screen again after a load. OnAnnoLoad asks LoadForPage for page 0
// whichever page is shown, so size, resolution and page number have to be set from the current
// page before the repaint.
void CImgDoc::ReloadAnnotationsShown()
{
    m_pAnnotation->SetImageSize(m_hDIB.Width(), m_hDIB.Height());
    m_pAnnotation->SetResolution(m_hDIB);
    m_pAnnotation->SetPage(m_nCurPage);
    if (m_pView)
        m_pView->viewport()->update();
}

void CImgDoc::OnAnnoLoad()
{
    const auto answer = MessageBox::Show(MainWindowOf(), "Load annotation from a tiff file?", QMessageBox::Warning,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) {
        if (!m_pAnnotation->LoadForPage(m_szPath, 0))
            MessageBox::Show(MainWindowOf(),
                QString("The annotations stored in %1 cannot be used: %2.")
                    .arg(Text(m_szPath), Text(m_pAnnotation->LastRefusal())),
                QMessageBox::Warning);
        // Runs after a refused load as well, so the set is matched to the page shown either way.
        ReloadAnnotationsShown();
    } else if (answer == QMessageBox::No) {
        std::string name = "*.ann";
        if (!theApp.PromptFileName(name, "Load Annotation", kAnnotationFileFilter, 0, true, nullptr))
            return;
        if (!m_pAnnotation->LoadFromFile(name))
            MessageBox::Show(MainWindowOf(),
                QString("The annotation file %1 cannot be used: %2.")
                    .arg(Text(name), Text(m_pAnnotation->LastRefusal())),
                QMessageBox::Warning);
        ReloadAnnotationsShown();
    }
}

void CImgDoc::OnAnnoBurnIn()
{
    if (MessageBox::Show(MainWindowOf(), "Do you really want to place annotation objects onto the image permanently?",
            QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    BurnInObjects(false);
}

// Draws the objects into a copy of the page, makes that copy the current page, removes the
// objects, and then writes the page to its file. False means there was no page, the drawing
// failed, the type cannot be written back, or the write failed. From SetDIB on, the page in memory
// is the burned one whatever the write gives.
bool CImgDoc::BurnInObjects(bool forSaving)
{
    if (!HasPage())
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    imaging::PageImage burned = PageWithObjects(m_hDIB, *m_pAnnotation);
    QGuiApplication::restoreOverrideCursor();
    if (burned.IsNull())
        return false;
    if (!forSaving) {
        ShowToolBarFor(ZelAnnoGetSelectedType(m_pAnnotation->Set()));
        ZelAnnoSetSelectMode(m_pAnnotation->Set(), 1);
    }
    SetDIB(&burned);
    // The objects go only after their marks are part of the page; left in the set, they would be
    // drawn a second time over those marks.
    m_pAnnotation->DeleteObjectsOfPage(m_nCurPage);
    m_pAnnotation->SetImageSize(m_hDIB.Width(), m_hDIB.Height());
    m_pAnnotation->SetModified(false);
    if (forSaving) {
        m_bNewImage = false;
        SetModifiedFlag(false);
    } else {
        m_bNewImage = true;
    }

    // A scanned or pasted page has no file yet: it changes in memory and is saved as usual.
    if (m_bPasted || m_szPath.ends_with("UNTITLED") || !IsKnownFileType(m_nFileType)) {
        // Sets the flag again even when forSaving has just cleared it, because the burned page
        // exists in memory only.
        SetModifiedFlag(true);
        return true;
    }
    const int type = m_nFileType;
    if (type != kFileTypeBmp && type != kFileTypeTiff && type != kFileTypeCals && type != kFileTypeJpeg) {
        MessageBox::Show(MainWindowOf(), "Error saving page with burned objects.", QMessageBox::Critical);
        return false;
    }
    imagesave::SaveSource source;
    // The source points at m_hDIB, which must stay in place until SavePage returns. No otherPage
    // is supplied, as the TIFF choice below asks for the current page alone.
    source.page = &m_hDIB;
    source.pageIndex = m_nCurPage;
    source.pageCount = m_nPages;
    source.path = m_szPath;
    source.sourceIsTiff = type == kFileTypeTiff;
    imagesave::TiffChoice tiff { imaging::TiffCompression::None, imaging::FillOrder::MsbFirst, true };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const imagesave::SaveOutcome outcome = imagesave::SavePage(m_szPath, type, source, tiff, m_nJpegQuality);
    QGuiApplication::restoreOverrideCursor();
    if (!outcome.saved) {
        MessageBox::Show(MainWindowOf(),
            type == kFileTypeBmp ? "Save image to BMP format is failed" : "Error saving page with burned objects.",
            QMessageBox::Critical);
        return false;
    }
    if (type == kFileTypeTiff) {
        // The burned objects leave the file's stored set too, or they would come back over their
        // own marks at the next load.
        m_pAnnotation->SaveToTiff(m_szPath, m_nCurPage);
    } else {
        // OnOpenDocument takes its path by reference, so it gets a copy that cannot change
        // together with m_szPath. The unknown type makes it detect the format from the file just
        // written.
        const std::string path = m_szPath;
        m_nFileType = kFileTypeUnknown;
        OnOpenDocument(path);
        m_szPath = path;
    }
    return true;
}
