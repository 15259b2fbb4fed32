#include "outside/faxline/PageLoader.h"

#include <QCryptographicHash>
#include <QFile>

#include <ctime>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
// next fax, with its file held open: while it is kept no other file can take that inode, so
// the file's identity and time stamps tell whether it is still the same, and the next fax
// costs no read. Time stamps move in coarse steps, so a file changed within the last second
// may change again unseen: such a file (cover pages are rewritten for each recipient) is also
// compared by a hash of its content, up to 1 MiB. A page made for one recipient is never
// taken for another's.
class DecodedPageCache {
public:
    bool find(const char* path, const struct stat& info, int pageInFile, SendPage* page)
    {
        const bool recent = RecentlyChanged(info);
        const QByteArray hash = recent ? ContentHash(path) : QByteArray();
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->pageInFile != pageInFile || it->path != path || !SameFile(it->info, info))
                continue;
            if (recent && (hash.isEmpty() || hash != it->hash))
                return false;
            m_entries.splice(m_entries.begin(), m_entries, it);
            *page = it->page; // QImage shares its pixels; nobody writes to them
            return true;
        }
        return false;
    }

    void store(const char* path, const struct stat& info, int pageInFile, const SendPage& page)
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        auto entry = std::make_unique<Entry>(fd);
        struct stat now { };
        // Replaced since it was decoded: what was decoded is not this file.
        if (::fstat(fd, &now) != 0 || !SameFile(now, info))
            return;
        entry->path = path;
        entry->pageInFile = pageInFile;
        entry->info = info;
        entry->hash = RecentlyChanged(info) ? ContentHash(path) : QByteArray();
        entry->page = page;
        std::lock_guard lock(m_mutex);
        m_entries.push_front(std::move(*entry));
        if (m_entries.size() > kEntries)
            m_entries.pop_back();
    }

private:
    struct Entry {
        explicit Entry(int descriptor)
            : fd(descriptor)
        {
        }
        Entry(Entry&& other) noexcept
            : path(std::move(other.path))
            , pageInFile(other.pageInFile)
            , info(other.info)
            , hash(std::move(other.hash))
            , fd(std::exchange(other.fd, -1))
            , page(std::move(other.page))
        {
        }
        ~Entry()
        {
            if (fd >= 0)
                ::close(fd);
        }
        std::string path;
        int pageInFile = 0;
        struct stat info { };
        QByteArray hash; // empty when the file had settled
        int fd; // holds the inode while the page is kept
        SendPage page;
    };

    static bool SameTime(const timespec& a, const timespec& b)
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    static bool SameFile(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && SameTime(a.st_mtim, b.st_mtim)
            && SameTime(a.st_ctim, b.st_ctim);
    }
    static bool RecentlyChanged(const struct stat& info)
    {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec - info.st_ctim.tv_sec <= 1;
    }
    // Empty for a file over the limit or one that cannot be read.
    static QByteArray ContentHash(const char* path)
    {
        QFile file(QString::fromUtf8(path));
        if (file.size() > kHashedFileLimit || !file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    static constexpr qint64 kHashedFileLimit = 1 << 20;
    static constexpr size_t kEntries = 16;
    std::mutex m_mutex;
    std::list<Entry> m_entries;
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
        if (g_decodedPages.find(path, info, pageInFile, page))
            return FAXERR_NONE;
        const int loaded = LoadTiffPage(path, pageInFile, page);
        if (loaded == FAXERR_NONE)
            g_decodedPages.store(path, info, pageInFile, *page);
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
