/*
 * Owns one library annotation set and pairs it with the image file and page it belongs to. Many
 * methods hand straight over to the library; the loaders build a new set and swap it in through
 * Replace, so the operator's tool settings outlive a change of document. The library's modified
 * flag drives saving: SaveIfChanged reads it, then goes through SaveToTiff or SaveToFile. A set
 * that could not be read is replaced by a new one, with the reason kept in m_refusal.
 */
#include "imaging/CAnnotation.h"

#include <QGuiApplication>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "outside/annotation/AnnoBytes.h"
#include "outside/annotation/TiffAnnotation.h"
#include "outside/imaging/ImageFile.h"
#include "outside/imaging/QImageBridge.h"
#include "outside/platform/SafeFile.h"

CAnnotation::CAnnotation()
{
    m_font = QGuiApplication::font();
    // Tenths of a point, the unit NoteFontPixelHeight takes: a 9-point font gives 90.
    m_nFontHeight = m_font.pointSize() * 10;
    m_set = ZelAnnoCreate();
    ZelAnnoEnableEdit(m_set, 1);
    ZelAnnoSetSelectMode(m_set, 1);
    ZelAnnoSetModified(m_set, 0);
    ZelAnnoViewChanged(m_set, 1);
}

CAnnotation::~CAnnotation()
{
    ZelAnnoDestroy(m_set);
}

// Takes over ownership of set and destroys the old one, so a handle obtained from Set() before
// this call must not be used after it.
void CAnnotation::Replace(ZelAnnoSet set)
{
    // The tool stays what the operator chose; the objects are the new set's.
    ZelAnnoSetObjectType(set, ZelAnnoGetObjectType(m_set));
    ZelAnnoSetSelectMode(set, ZelAnnoIsSelectMode(m_set));
    ZelAnnoEnableEdit(set, ZelAnnoIsEditEnabled(m_set));
    ZelAnnoSetColor(set, ZelAnnoGetColor(m_set));
    ZelAnnoSetLineType(set, ZelAnnoGetLineType(m_set));
    ZelAnnoSetLineWidth(set, ZelAnnoGetLineWidth(m_set));
    ZelAnnoSetStampMode(set, ZelAnnoGetStampMode(m_set));
    ZelAnnoSetFont(set, ZelAnnoGetFont(m_set));
    // The old set can go only now, because the calls above still read its settings.
    ZelAnnoDestroy(m_set);
    m_set = set;
}

void CAnnotation::SetPage(int page)
{
    ZelAnnoSetPage(m_set, page);
}

void CAnnotation::Paint(QPainter& painter)
{
    ZelAnnoPaint(m_set, painter);
}

bool CAnnotation::GetUpdateRect(QRectF* area)
{
    return ZelAnnoGetUpdateRect(m_set, area) != 0;
}

void CAnnotation::SetImageSize(int width, int height)
{
    ZelAnnoSetImageSize(m_set, width, height);
}

void CAnnotation::SetResolution(const imaging::PageImage& page)
{
    ZelAnnoSetResolution(m_set, page.XDpi(), page.YDpi());
}

void CAnnotation::ViewChanged()
{
    ZelAnnoViewChanged(m_set, 1);
}

void CAnnotation::EnableEdit(bool enable)
{
    ZelAnnoEnableEdit(m_set, enable);
}

bool CAnnotation::DeselectAll()
{
    return ZelAnnoDeselectAll(m_set) != 0;
}

bool CAnnotation::IsModified() const
{
    return ZelAnnoIsModified(m_set) != 0;
}

void CAnnotation::SetModified(bool modified)
{
    ZelAnnoSetModified(m_set, modified);
}

bool CAnnotation::Rotate90()
{
    return ZelAnnoRotate90(m_set);
}

bool CAnnotation::Rotate180()
{
    return ZelAnnoRotate180(m_set);
}

bool CAnnotation::Rotate270()
{
    return ZelAnnoRotate270(m_set);
}

bool CAnnotation::FlipHorizontal()
{
    return ZelAnnoFlipHorizontal(m_set);
}

bool CAnnotation::FlipVertical()
{
    return ZelAnnoFlipVertical(m_set);
}

// The walk starts from no selection, so the operator's own selection is lost by counting.
int CAnnotation::GetObjectCount()
{
    ZelAnnoDeselectAll(m_set);
    int count = 0;
    while (ZelAnnoSelectNext(m_set))
        ++count;
    return count;
}

// The selection is the only cursor here: the walk passes the objects of all pages, and the
// record's nPage decides which of them are deleted. The selection held before the call is lost.
void CAnnotation::DeleteObjectsOfPage(int page)
{
    ZelAnnoDeselectAll(m_set);
    ZelAnnoObjectRecord record;
    while (ZelAnnoSelectNext(m_set))
        if (ZelAnnoGetSelectedObject(m_set, &record) && record.nPage == page)
            ZelAnnoDeleteSelected(m_set);
}

bool CAnnotation::LoadForPage(const std::string& path, int page)
{
    m_szPath = path;
    m_refusal.clear();
    ZelAnnoSet stored = ZelTiffReadAnnotation(path.c_str(), page);
    if (stored)
        m_nPage = page;
    else
        m_refusal = ZelAnnoGetLastError();
    // The set is replaced in either case, so objects of the previous page never stay behind after
    // a failed read.
    Replace(stored ? stored : ZelAnnoCreate());
    ZelAnnoViewChanged(m_set, 1);
    // Cleared after the new set is in place, so that SaveIfChanged does not ask about a set that
    // was only loaded.
    ZelAnnoSetModified(m_set, 0);
    // A null set with no error text means that nothing was stored, which counts as success with an
    // empty set.
    return m_refusal.empty();
}

bool CAnnotation::LoadFromFile(const std::string& name)
{
    m_nPage = 0;
    m_refusal.clear();
    ZelAnnoSetModified(m_set, 0);
    ZelAnnoSet loaded = nullptr;
    // Opened at its end, so that tellg gives the size; -1 stands for a file that cannot be opened
    // or measured.
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    // The size is held against the limit before the buffer is allocated, so an oversized file
    // costs no memory.
    if (size < 0) {
        m_refusal = "the file cannot be opened";
    } else if (std::uint64_t(size) > anno::kMaxStoredBytes) {
        m_refusal = "the file is larger than any annotation data";
    } else {
        // One byte more than the file, so that data() points at real storage even for an empty
        // file.
        std::vector<std::uint8_t> bytes(std::size_t(size) + 1);
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
            m_refusal = "the file cannot be read whole";
        else if (!(loaded = ZelAnnoLoadMemory(bytes.data(), std::size_t(size))))
            m_refusal = ZelAnnoGetLastError();
    }
    Replace(loaded ? loaded : ZelAnnoCreate());
    ZelAnnoViewChanged(m_set, 1);
    return loaded != nullptr;
}

bool CAnnotation::SaveToTiff(const std::string& path, int page)
{
    // Path, page and modified flag change only after the write has succeeded. A failed save leaves
    // the set modified, and SaveIfChanged will ask again.
    if (!ZelTiffWriteAnnotation(path.c_str(), m_set, page))
        return false;
    m_szPath = path;
    m_nPage = page;
    ZelAnnoSetModified(m_set, 0);
    return true;
}

bool CAnnotation::SaveToTiffPage(const std::string& path, int annotationPage, int sourcePage, int filePage)
{
    if (!ZelTiffWriteAnnotationEx(path.c_str(), m_set, annotationPage, 2, sourcePage, filePage))
        return false;
    m_szPath = path;
    m_nPage = annotationPage;
    ZelAnnoSetModified(m_set, 0);
    return true;
}

bool CAnnotation::SaveToFile(std::string name)
{
    m_refusal.clear();
    const std::size_t size = ZelAnnoGetSaveSize(m_set);
    std::vector<std::uint8_t> bytes(size + 1);
    if (size == 0 || !ZelAnnoSaveMemory(m_set, bytes.data(), size))
        return false;
    // The dot is looked for only after the last slash: "/a.b/note" becomes "/a.b/note.ann", while
    // "/a.b/note.v2" keeps its name.
    const std::size_t slash = name.find_last_of('/');
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        name += ".ann";
    int error = 0;
    if (!files::ReplaceFileContents(
            name, std::string_view(reinterpret_cast<const char*>(bytes.data()), size), &error)) {
        m_refusal = std::strerror(error);
        return false;
    }
    return true;
}

int CAnnotation::SaveIfChanged(
    const std::function<bool()>& askSave, const std::function<std::optional<std::string>()>& chooseAnnFile)
{
    if (!IsModified())
        return 0;
    // The last four characters are compared without regard to case: "page.TIF" counts, "page.tiff"
    // does not and takes the way of the other files.
    const bool tiff = m_szPath.size() >= 4
        && QString::fromStdString(m_szPath.substr(m_szPath.size() - 4)).compare(".tif", Qt::CaseInsensitive) == 0;
    // Declining clears the flag but leaves the objects in the set, so the same changes are not
    // asked about twice.
    if (!askSave()) {
        SetModified(false);
        return 0;
    }
    // When this write fails the flag stays set, as SaveToTiff clears it only on success.
    if (tiff)
        return SaveToTiff(m_szPath, m_nPage) ? 1 : 0;
    // Other files cannot hold the set: it goes to an annotation file of its own.
    const std::optional<std::string> name = chooseAnnFile();
    const bool saved = name && SaveToFile(*name);
    SetModified(false);
    return saved ? 1 : 0;
}

int NoteFontDpi(const imaging::PageImage& page)
{
    if (page.XPixelsPerMeter() == 0 || page.YPixelsPerMeter() == 0)
        return 0;
    return page.YDpi();
}

// Works in whole points, so 125 tenths count as 12. Adding 36, half of 72, rounds to the nearest
// pixel: 12 points at 100 dpi give (1200 + 36) / 72 = 17. A dpi of 0, NoteFontDpi's answer for an
// unknown resolution, gives a height of 0.
int NoteFontPixelHeight(int tenthsOfPoint, int dpi)
{
    const int points = tenthsOfPoint / 10;
    return int((std::int64_t(points) * dpi + 36) / 72);
}

QImage LoadStampPicture(const std::string& path)
{
    // Only the page with index 0 is used, however many the file holds.
    const imaging::PageImage page = imaging::LoadImagePage(path, 0);
    return page.IsNull() ? QImage() : imaging::ToQImage(page);
}
