#include "outside/faxline/PageLoader.h"

#include <QCryptographicHash>
#include <QFile>

#include <list>
#include <mutex>
#include <sys/stat.h>

#include "outside/imaging/FaxPage.h"
#include "outside/imaging/QImageBridge.h"
#include "outside/imaging/TiffFormat.h"

namespace {

int LoadTiffPage(const char* path, int pageInFile, SendPage* page)
{
    const int pages = imaging::TiffGetPageCount(path);
    if (pages < 0)
        return FAXERR_IMAGE_LOAD;
    if (pageInFile < 0 || pageInFile >= pages)
        return FAXERR_BAD_PAGE_NUMBER;
    const imaging::PageImage source = imaging::TiffLoadPage(path, pageInFile);
    if (source.IsNull())
        return FAXERR_IMAGE_LOAD;
    page->bilevel = ToFaxImage(imaging::ToFaxPage(source, imaging::NearestBilevelForm(source)));
    return page->bilevel.isNull() ? FAXERR_IMAGE_LOAD : FAXERR_NONE;
}

// Every fax of a broadcast sends the same document pages, so a decoded page is kept for the
// next fax. The key holds the file's identity and time stamps and, for files up to 1 MiB (cover
// pages are rewritten for each recipient), a hash of its content: a page made for one recipient
// is never taken for another's.
class DecodedPageCache {
public:
    static QByteArray Key(const char* path, const struct stat& info, int pageInFile)
    {
        QByteArray key = QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino))
            + ':' + QByteArray::number(qlonglong(info.st_size)) + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec))
            + '.' + QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ':'
            + QByteArray::number(qlonglong(info.st_ctim.tv_sec)) + '.' + QByteArray::number(qlonglong(info.st_ctim.tv_nsec))
            + ':' + QByteArray::number(pageInFile) + ':' + QByteArray(path);
        if (info.st_size <= kHashedFileLimit) {
            QFile file(QString::fromUtf8(path));
            if (!file.open(QIODevice::ReadOnly))
                return {};
            key += ':' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        }
        return key;
    }

    bool find(const QByteArray& key, SendPage* page)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == key) {
                m_entries.splice(m_entries.begin(), m_entries, it);
                *page = it->second; // QImage shares its pixels; nobody writes to them
                return true;
            }
        return false;
    }

    void store(const QByteArray& key, const SendPage& page)
    {
        std::lock_guard lock(m_mutex);
        m_entries.emplace_front(key, page);
        if (m_entries.size() > kEntries)
            m_entries.pop_back();
    }

private:
    static constexpr off_t kHashedFileLimit = 1 << 20;
    static constexpr size_t kEntries = 16;
    std::mutex m_mutex;
    std::list<std::pair<QByteArray, SendPage>> m_entries;
};

DecodedPageCache g_decodedPages;

} // namespace

QImage ToFaxImage(const imaging::PageImage& page)
{
    QImage image = imaging::ToQImage(page);
    if (image.isNull() || page.BitsPerPixel() != 1)
        return {};
    // The page keeps black as 0; the line's pages keep white as 0.
    image.invertPixels();
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    return image;
}

QImage FittedFaxImage(const QImage& image)
{
    const imaging::PageImage page = imaging::FromQImage(image);
    const imaging::FaxForm form = imaging::NearestBilevelForm(page);
    return imaging::IsInFaxForm(page, form) && image.format() == QImage::Format_Mono && qGray(image.color(0)) > 128
        ? image
        : ToFaxImage(imaging::ToFaxPage(page, form));
}

int LoadFaxPage(int imageType, const char* path, int pageInFile, SendPage* page)
{
    if (imageType != FAXIMG_TIFF_G3_1D && imageType != FAXIMG_TIFF_G3_2D && imageType != FAXIMG_TIFF_G4
        && imageType != FAXIMG_JPEG_COLOUR)
        return FAXERR_BAD_IMAGE_TYPE;
    if (!path || !*path)
        return FAXERR_BAD_FILE_NAME;
    struct stat info { };
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return FAXERR_FILE_NOT_FOUND;
    if (imageType != FAXIMG_JPEG_COLOUR) {
        const QByteArray key = DecodedPageCache::Key(path, info, pageInFile);
        if (!key.isEmpty() && g_decodedPages.find(key, page))
            return FAXERR_NONE;
        const int loaded = LoadTiffPage(path, pageInFile, page);
        if (loaded == FAXERR_NONE && !key.isEmpty())
            g_decodedPages.store(key, *page);
        return loaded;
    }
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return FAXERR_IMAGE_LOAD;
    page->jpeg = file.readAll();
    if (page->jpeg.size() < 4 || static_cast<uchar>(page->jpeg[0]) != 0xFF || static_cast<uchar>(page->jpeg[1]) != 0xD8)
        return FAXERR_IMAGE_LOAD;
    return FAXERR_NONE;
}
