#include "outside/faxline/PageLoader.h"

#include <QCryptographicHash>
#include <QFile>
#include <tiffio.h>

#include <list>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

int ResolutionToDotsPerMetre(float value, uint16_t unit)
{
    if (value <= 0)
        return 0;
    const double perInch = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
    return static_cast<int>(perInch * 39.37 + 0.5);
}

int LoadTiffPage(const char* path, int pageInFile, SendPage* page)
{
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(path, "r"));
    if (!tif)
        return FAXERR_IMAGE_LOAD;
    if (pageInFile < 0 || pageInFile > 0xFFFF || !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(pageInFile)))
        return FAXERR_BAD_PAGE_NUMBER;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || width > 20000 || height > 40000)
        return FAXERR_IMAGE_LOAD;
    std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        return FAXERR_IMAGE_LOAD;
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);

    // Index 0 white, 1 black, as a fax page is stored.
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Mono);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    for (uint32_t y = 0; y < height; ++y) {
        uchar* line = image.scanLine(static_cast<int>(y));
        const uint32_t* source = rgba.data() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = source[x];
            const int luminance = (TIFFGetR(p) * 30 + TIFFGetG(p) * 59 + TIFFGetB(p) * 11) / 100;
            if (luminance < 128)
                line[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
        }
    }
    image.setDotsPerMeterX(ResolutionToDotsPerMetre(xres, unit) ? ResolutionToDotsPerMetre(xres, unit) : 8031);
    image.setDotsPerMeterY(ResolutionToDotsPerMetre(yres, unit) ? ResolutionToDotsPerMetre(yres, unit) : 7717);
    if (image.width() != kFaxPageWidth) {
        // Narrower pages are centred on white, wider ones scaled to the fax width.
        QImage fitted(kFaxPageWidth, image.height(), QImage::Format_Mono);
        fitted.setColorTable(image.colorTable());
        if (image.width() > kFaxPageWidth) {
            fitted = image.scaled(kFaxPageWidth, image.height() * kFaxPageWidth / image.width(), Qt::IgnoreAspectRatio,
                Qt::FastTransformation);
        } else {
            fitted.fill(0);
            const int offset = (kFaxPageWidth - image.width()) / 2;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelIndex(x, y))
                        fitted.setPixel(x + offset, y, 1);
        }
        fitted.setDotsPerMeterX(image.dotsPerMeterX());
        fitted.setDotsPerMeterY(image.dotsPerMeterY());
        image = fitted;
    }
    page->bilevel = image;
    return FAXERR_NONE;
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
