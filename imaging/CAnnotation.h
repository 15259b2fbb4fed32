#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <functional>
#include <optional>
#include <string>

#include "outside/annotation/ZelAnno.h"
#include "outside/imaging/PageImage.h"

// The annotation set of one image document: the library's set, the note font, the file and page
// the set belongs to and whether the stamp tool is the personalised stamp.
class CAnnotation {
public:
    CAnnotation();
    ~CAnnotation();
    CAnnotation(const CAnnotation&) = delete;
    CAnnotation& operator=(const CAnnotation&) = delete;

    ZelAnnoSet Set() const { return m_set; }

    int m_nFontHeight = 0; // the height chosen last in the font dialog
    QFont m_font; // Note objects
    std::string m_szPath; // the image file the set was last read from or written to
    int m_nPage = 0;
    bool m_bPersonalized = false;

    void SetPage(int page);
    void Paint(QPainter& painter);
    bool GetUpdateRect(QRectF* area);
    void SetImageSize(int width, int height);
    void SetResolution(const imaging::PageImage& page);
    void ViewChanged();
    void EnableEdit(bool enable);
    bool DeselectAll();
    bool IsModified() const;
    void SetModified(bool modified);
    bool Rotate90();
    bool Rotate180();
    bool Rotate270();
    bool FlipHorizontal();
    bool FlipVertical();
    // The objects of every page, counted by walking the selection (which is left on the last).
    int GetObjectCount();
    // Removes the objects of one page (after they were burned into it).
    void DeleteObjectsOfPage(int page);

    // Loads the set stored in the file, or an empty one. False when a stored set was refused;
    // the reason is in LastRefusal.
    bool LoadForPage(const std::string& path, int page);
    // Loads a .ann file, or an empty set when the file cannot be read or is refused (false,
    // with the reason).
    bool LoadFromFile(const std::string& name);
    bool SaveToTiff(const std::string& path, int page);
    // The objects of the set's annotationPage stored as the file's page filePage.
    bool SaveToTiffPage(const std::string& path, int annotationPage, int sourcePage, int filePage);
    // Writes the stored bytes to name (".ann" added to a name without a '.'); false when the
    // file cannot be written, with the reason.
    bool SaveToFile(std::string name);
    // Before a page change or closing: when the set changed, ask (true = save) and save it in
    // its .tif file, or for any other file into the annotation file chosen then (none: the
    // changes are dropped). Returns 1 when it was saved, else 0.
    int SaveIfChanged(
        const std::function<bool()>& askSave, const std::function<std::optional<std::string>()>& chooseAnnFile);
    const std::string& LastRefusal() const { return m_refusal; }

private:
    void Replace(ZelAnnoSet set);

    ZelAnnoSet m_set = nullptr;
    std::string m_refusal;
};

// The file prompts' filter for annotation files.
inline constexpr const char* kAnnotationFileFilter = "Annotation Files |*.ANN|All Files  |*.*||";

// Vertical dpi of a page as the note font uses it: 0 when either resolution is unknown.
int NoteFontDpi(const imaging::PageImage& page);
// The note font's pixel height for a size in tenths of a point at the dpi.
int NoteFontPixelHeight(int tenthsOfPoint, int dpi);
// The file the Stamp tool's picture comes from as a page (TIFF, BMP or any other format by
// the imaging layer's detection); a null image when it cannot be read.
QImage LoadStampPicture(const std::string& path);
