#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/CAnnotation.h"
#include "outside/imaging/PageImage.h"

class CImgView;
class QMdiSubWindow;
class QPrinter;

// The image document: one page of a file in memory at a time (every page of a rendered text
// file), its page count and current page, the fax format checks, the title, the page panes,
// copy and paste, printing and the questions asked before closing.
class CImgDoc : public QObject {
    Q_OBJECT
public:
    CImgDoc();
    ~CImgDoc() override;

    std::uint16_t m_nPages = 1;
    std::uint16_t m_nCurPage = 0;
    std::string m_szPath;
    int m_nFileType = 0;
    int m_nJpegQuality = 75;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::uint16_t m_nXDpi = 0;
    std::uint16_t m_nYDpi = 0;
    std::int16_t m_nPlanes = 0;
    std::int16_t m_nBitCount = 0;
    std::int16_t m_nBitsPerPixel = 0;
    bool m_bNewImage = false;
    imaging::PageImage m_hDIB;
    // Pages of a rendered text file; the slot of the current page is empty while m_hDIB holds it.
    std::vector<imaging::PageImage> m_hTextPages;
    std::vector<imaging::Rgb> m_pPalette;
    bool m_bTempFile = false;
    bool m_bNoteFontChosen = false;
    // The annotation objects over the pages (the mouse edits them in annotation mode).
    std::unique_ptr<CAnnotation> m_pAnnotation = std::make_unique<CAnnotation>();
    // The document was opened from the clipboard (its name is "Untitled%d").
    bool m_bPasted = false;

    // Saves the document (saveAs: through the Save As dialog); false when it was not saved.
    using SaveHandler = std::function<bool(CImgDoc& document, bool saveAs)>;
    static void SetSaveHandler(SaveHandler handler);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    void SetTitle(const std::string& path);
    QString Title() const { return m_title; }

    bool OnNewDocument(imaging::PageImage scanned);
    bool OnOpenDocument(const std::string& path);
    void OnCloseDocument();
    bool CanCloseFrame();
    bool SaveModified();

    // Loads page `page` of the file (a path first replaces m_szPath). True when a page came.
    bool LoadPage(const char* path, int page);
    // Makes the image the current page, or with none refreshes palette and view from it.
    void SetDIB(imaging::PageImage* image);
    void CheckFaxFormat();
    void UpdatePageIndicator();
    void RebuildPalette();
    void ShowTiffError();
    CImgView* GetImgView() const { return m_pView; }
    void AttachView(CImgView* view, QMdiSubWindow* frame);
    QMdiSubWindow* Frame() const { return m_pFrame; }

    // A copy of any page: the current one as it is in memory (with unsaved changes), the other
    // pages of a text file from memory, the rest read from the file. Null when it cannot load.
    imaging::PageImage CopyOfPage(int index) const;

    // Commands and their enable rules.
    bool HasPage() const { return !m_hDIB.IsNull(); }
    void OnFilePrint();
    // Prints every page or only the current one; false when a page could not be printed.
    bool PrintPages(QPrinter& printer, bool allPages);
    void OnImageInfo();
    void OnEditCopy();
    void OnEditPaste();
    static bool CanPaste();
    void OnNextPage();
    void OnPrevPage();
    bool CanNextPage() const { return m_nPages > 1 && m_nCurPage + 1 < m_nPages; }
    bool CanPrevPage() const { return m_nPages > 1 && m_nCurPage > 0; }
    // Ctrl+F4: closes the document, asking first when it holds changes.
    void OnCloseImmediately();

    // Writes the page shown to path (null: the own path) in the save type (0: the own type);
    // for TIFF the Saving dialog starts with currentPageOnly and offers the choice when
    // allowPageChoice. False, with the message shown, when nothing was saved.
    bool SaveImage(const char* path, int saveType, bool currentPageOnly, bool allowPageChoice);
    // Appends the page shown, or every page, to another TIFF file; false when it failed.
    bool AppendToTiff(const std::string& destination);
    void OnFileSave();
    // True when the document was saved under the chosen name.
    bool OnFileSaveAs();
    void OnAppendToTiff();
    bool CanSave() const { return HasPage(); }

    // The annotation set's change prompt (before a page change, on closing, after Save).
    int PromptAnnotationSave();
    // The annotation area the set asks for is repainted in the view.
    void RepaintAnnotationArea();
    // Burns the objects of the page shown into it and writes the page back to the file where
    // its type allows; forSaving: the burn-in of the annotation-changed dialog.
    bool BurnInObjects(bool forSaving);

    // The Annotation menu (CImgDocAnnotation.cpp): the tools (1-7, 21 the personalised stamp),
    // the note font, the stamp picture, Select, Save, Load and Burn In.
    void OnAnnoObject(int type);
    void OnAnnoFont();
    void OnAnnoLineWidth();
    void OnAnnoStampImage();
    void OnAnnoSelect();
    void OnAnnoSave();
    void OnAnnoLoad();
    void OnAnnoBurnIn();
    // Chooses the note font: the font dialog, or in tests the chooser given here.
    using NoteFontChooser = std::function<std::optional<QFont>(const QFont& start)>;
    static void SetNoteFontChooser(NoteFontChooser chooser);

    // The save type chosen last in the Save As and Append dialogs.
    static int s_nImageSaveType;

private:
    bool Save(bool saveAs);
    void GoToPage(int page);
    bool IsTextDocument() const { return m_nFileType == 11 && !m_hTextPages.empty(); }
    bool LoadFromClipboard();
    bool LoadFromFile(int page, bool* cancelled);
    // Draws the text file into pages after the operator confirmed the layout.
    bool LoadTextPages(int page, bool* cancelled);
    bool MovePage(int page);
    // The view stops drawing the current page before it is freed or replaced: a message box
    // shown meanwhile runs the event loop and may repaint.
    void DetachView();

    bool RunNoteFontDialog(int dpi);
    void StoreAnnotationsIn(const std::string& target, bool currentPageOnly, int filePageCount);
    void AskAboutChangedAnnotations();
    bool ChooseStampPicture(bool personalized);
    void ReloadAnnotationsShown();

    bool m_bModified = false;
    QString m_title;
    CImgView* m_pView = nullptr;
    QMdiSubWindow* m_pFrame = nullptr;
};

// Copies the resolution of one page to another; false when either page is null.
bool CopyDibResolution(imaging::PageImage& to, const imaging::PageImage& from);
