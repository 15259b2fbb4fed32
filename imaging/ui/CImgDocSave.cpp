/*
 * Saves the image document to its own file or a new one, and appends its pages to another TIFF
 * file. The menu commands settle name and type, then SaveImage or AppendToTiff describes the
 * document through SourceOf and leaves the writing to the imagesave functions. After a successful
 * save the document takes on the path, type and page count of the written file, whereas appending
 * leaves these alone. Annotations follow the image: TIFF files store them, and for other types the
 * operator is asked what to do with changed ones.
 */
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <filesystem>

#include "imaging/ImageFileType.h"
#include "imaging/ImageSaving.h"
#include "imaging/ui/CDlgAnnotationChanged.h"
#include "imaging/ui/CDlgSaving.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageHost.h"
#include "outside/annotation/TiffAnnotation.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"

// Shared by all documents: a type accepted in one document's Save As dialog is the one offered
// next in another.
int CImgDoc::s_nImageSaveType = imagesave::kSaveBmp;

namespace {
QWidget* MainWindowOf()
{
    ImageHost* host = GetImageHost();
    return host && host->MdiArea() ? host->MdiArea()->window() : nullptr;
}

// When both files exist the file system decides, so two different spellings of one path still
// match. Otherwise the names are compared as text without regard to case, so "a.tif" equals
// "A.TIF".
bool SameFileName(const std::string& a, const std::string& b)
{
    std::error_code ec;
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
        return std::filesystem::equivalent(a, b, ec);
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The result holds a pointer to the document's page and a callback that refers to the document, so
// it must not outlive either. The callback fetches other pages through CopyOfPage, one at a time.
imagesave::SaveSource SourceOf(const CImgDoc& doc)
{
    imagesave::SaveSource source;
    source.page = &doc.m_hDIB;
    source.pageIndex = doc.m_nCurPage;
    source.pageCount = doc.m_nPages;
    source.path = doc.m_szPath;
    source.sourceIsTiff = doc.m_nFileType == kFileTypeTiff && !doc.m_bPasted;
    source.otherPage = [&doc](int index) { return doc.CopyOfPage(index); };
    return source;
}
} // namespace

// Checks, the Saving dialog and the write come first; path, type and page count change only after
// SavePage reports success. A cancelled dialog returns false without a message.
bool CImgDoc::SaveImage(const char* path, int saveType, bool currentPageOnly, bool allowPageChoice)
{
    m_bNewImage = false;
    const std::string target = path ? std::string(path) : m_szPath;
    // A rendered text file has no writer of its own type (its type number is no save type).
    if (!HasPage() || (saveType == 0 && m_nFileType == kFileTypeText))
        return false;
    // Type 0 reuses the document's file type as the save type, which relies on both numberings
    // agreeing for the formats that can be written.
    const int type = saveType != 0 ? saveType : m_nFileType;
    if (type < imagesave::kSaveBmp || type > imagesave::kSaveTypeCount)
        return false;
    imagesave::TiffChoice tiff;
    if (type == imagesave::kSaveTiff) {
        CDlgSaving dialog(*this, currentPageOnly, allowPageChoice, MainWindowOf());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        tiff.compression = dialog.m_compression;
        tiff.fillOrder = dialog.m_fillOrder;
        tiff.currentPageOnly = dialog.m_bCurrentPageOnly;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const imagesave::SaveOutcome outcome = imagesave::SavePage(target, type, SourceOf(*this), tiff, m_nJpegQuality);
    QGuiApplication::restoreOverrideCursor();
    if (!outcome.saved) {
        MessageBox::Show(MainWindowOf(), QString::fromStdString(outcome.message), QMessageBox::Warning);
        return false;
    }
    // Must come before m_szPath and m_nCurPage change: StoreAnnotationsIn compares the target with
    // the old path and needs the old page index to pick the objects.
    if (type == imagesave::kSaveTiff)
        StoreAnnotationsIn(target, tiff.currentPageOnly, outcome.pageCount);
    const std::string oldPath = m_szPath;
    m_szPath = target;
    m_nPages = std::uint16_t(outcome.pageCount);
    // The written file may hold fewer pages than the old one: with index 2 and a new count of 1,
    // the index returns to 0.
    if (m_nCurPage >= m_nPages)
        m_nCurPage = 0;
    m_nFileType = type == imagesave::kSaveGammaLink || type == imagesave::kSaveBicomNms ? kFileTypeTiff : type;
    // The document now stands for the written file, so pages rendered from a text file no longer
    // belong to it.
    m_hTextPages.clear();
    SetModifiedFlag(false);
    // A saved Cut part under a new name is no longer a temporary file.
    if (m_bTempFile && oldPath != m_szPath) {
        QFile::remove(QString::fromStdString(oldPath));
        m_bTempFile = false;
    }
    // Cleared before the question about annotations, because BurnInObjects keeps a pasted page in
    // memory and would not write it to the new file.
    m_bPasted = false;
    UpdatePageIndicator();
    // Asked once the document is the written file, so a burn-in goes into that file.
    if (type != imagesave::kSaveTiff && m_pAnnotation->IsModified())
        AskAboutChangedAnnotations();
    return true;
}

void CImgDoc::StoreAnnotationsIn(const std::string& target, bool currentPageOnly, int filePageCount)
{
    // The document's own file, or all its pages: the whole set; one page into another file:
    // that page's objects as the written page's.
    const bool ownFile = SameFileName(target, m_szPath);
    // The page just written is taken to be the last of the target, so its index is the count less
    // one: 0 in a file of one page. A failure is reported, but the image counts as saved.
    const bool stored = !ownFile && currentPageOnly
        ? m_pAnnotation->SaveToTiffPage(target, m_pAnnotation->m_nPage, m_nCurPage, filePageCount - 1)
        : m_pAnnotation->SaveToTiff(target, m_pAnnotation->m_nPage);
    if (!stored)
        MessageBox::Show(MainWindowOf(),
            QString("The annotation cannot be saved in %1.").arg(QString::fromStdString(target)), QMessageBox::Warning);
}

// Offers to save the changed objects separately or burn them into the image. Any other answer, or
// a cancelled file prompt, leaves them marked as changed.
void CImgDoc::AskAboutChangedAnnotations()
{
    CDlgAnnotationChanged dialog(MainWindowOf());
    dialog.exec();
    if (dialog.m_nResult == CDlgAnnotationChanged::kSave) {
        std::string name = "*.ann";
        if (theApp.PromptFileName(name, "Save Annotation and Image File", kAnnotationFileFilter, 0, false, nullptr)) {
            if (!m_pAnnotation->SaveToFile(name))
                MessageBox::Show(MainWindowOf(),
                    QString("%1 cannot be written: %2.")
                        .arg(QString::fromStdString(name), QString::fromStdString(m_pAnnotation->LastRefusal())),
                    QMessageBox::Warning);
            m_pAnnotation->SetModified(false);
        }
    } else if (dialog.m_nResult == CDlgAnnotationChanged::kBurnIn) {
        BurnInObjects(true);
    }
}

// A document without a usable file of its own goes to Save As. Otherwise the current page is saved
// in its own type, with no choice of pages.
void CImgDoc::OnFileSave()
{
    if (!HasPage())
        return;
    if (m_szPath.ends_with("UNTITLED") || m_nFileType == kFileTypeUnknown || m_bPasted) {
        OnFileSaveAs();
        return;
    }
    SaveImage(nullptr, 0, true, false);
    PromptAnnotationSave();
}

bool CImgDoc::OnFileSaveAs()
{
    if (!HasPage())
        return false;
    std::vector<int> types;
    for (int type = 1; type <= imagesave::kSaveTypeCount; ++type)
        types.push_back(type);
    std::string name;
    int quality = m_nJpegQuality;
    int type = s_nImageSaveType;
    if (!theApp.PromptSaveImageName(name, "Save Image File", types, false, quality, type))
        return false;
    s_nImageSaveType = type;
    m_nJpegQuality = quality;
    // The extension is settled before the comparison, so the name compared is the one that would
    // be written.
    name = imagesave::WithSaveExtension(name, type);
    // The old file is replaced only once the new one is complete, so nothing is deleted first.
    const bool ownFile = SameFileName(name, m_szPath);
    // Choosing the document's own file works like a plain save, in the document's type and for the
    // current page only.
    const bool saved = ownFile ? SaveImage(nullptr, 0, true, false) : SaveImage(name.c_str(), type, false, true);
    if (!saved)
        return false;
    const int page = m_nCurPage;
    m_nFileType = kFileTypeUnknown; // detected again from the written file
    // Returns to the page shown before if the reopened file still has it. The result stays true
    // even if reopening fails, since the file has been written.
    if (OnOpenDocument(m_szPath) && page > 0 && page < m_nPages)
        LoadPage(nullptr, page);
    return true;
}

bool CImgDoc::AppendToTiff(const std::string& destination)
{
    if (!HasPage())
        return false;
    // Only a TIFF source gets the choice of pages, starting with all of them; any other source
    // starts with the current page and no choice.
    const bool tiffSource = m_nFileType == kFileTypeTiff && !m_bPasted;
    CDlgSaving dialog(*this, !tiffSource, tiffSource, MainWindowOf());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    imagesave::TiffChoice tiff { dialog.m_compression, dialog.m_fillOrder, dialog.m_bCurrentPageOnly };
    // Counted before the append, as it is the index of the first new page. A negative count is
    // taken as 0.
    const int pagesBefore = std::max(0, imaging::TiffGetPageCount(destination));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool appended = imagesave::AppendToTiff(destination, SourceOf(*this), tiff);
    QGuiApplication::restoreOverrideCursor();
    if (!appended)
        return false;
    // The appended pages take their objects along, each as the page it became; the document's
    // own set stays as changed as it was.
    const ZelAnnoSet set = m_pAnnotation->Set();
    const int annotationPage = m_pAnnotation->m_nPage;
    // A single page ends up last in the destination: 3 pages become 4, and its objects go to index
    // 3.
    if (tiff.currentPageOnly || !tiffSource)
        return ZelTiffWriteAnnotationEx(destination.c_str(), set, annotationPage, 2, m_nCurPage,
            std::max(0, imaging::TiffGetPageCount(destination) - 1));
    bool stored = true;
    // With 3 pages there before, source page 1 became page 4. A failure does not stop the loop, so
    // the remaining pages still get their objects, but the result is false.
    for (int i = 0; i < m_nPages; ++i)
        stored &= ZelTiffWriteAnnotationEx(destination.c_str(), set, annotationPage, 2, i, pagesBefore + i) != 0;
    return stored;
}

void CImgDoc::OnAppendToTiff()
{
    if (!HasPage())
        return;
    std::string name;
    // Quality and type only fill in the dialog call here; neither is stored back as a preference.
    int quality = m_nJpegQuality;
    int type = imagesave::kSaveTiff;
    if (!theApp.PromptSaveImageName(name, "Append Image to a TIFF File", { imagesave::kSaveTiff }, true, quality, type))
        return;
    if (SameFileName(name, m_szPath)) {
        MessageBox::Show(
            MainWindowOf(), "The source and the destination file must be different.", QMessageBox::Warning);
        return;
    }
    if (!AppendToTiff(name))
        MessageBox::Show(MainWindowOf(), "Error in appending the image.", QMessageBox::Critical);
}
