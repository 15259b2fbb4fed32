#include "outside/faxline/Outbox.h"

#include <QBuffer>
#include <QImageReader>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <unistd.h>

#include "outside/faxline/LogLines.h"

namespace {

std::mutex g_numberMutex; // numbers are taken one fax at a time

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// A file being received. Where the file system has unnamed files (O_TMPFILE) it is one, so
// that it changes the folder once, when it gets its name; elsewhere it has a temporary name.
class IncomingFile {
public:
    explicit IncomingFile(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644))
    {
        static std::atomic<unsigned> counter { 0 };
        if (m_fd < 0)
            m_temp = folder + "/.receiving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tif";
    }
    ~IncomingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
    }
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    TIFF* OpenTiff()
    {
        if (m_fd < 0)
            return TIFFOpen(m_temp.c_str(), "w");
        const int own = ::dup(m_fd); // TIFFClose closes the descriptor it was given
        TIFF* tif = own < 0 ? nullptr : TIFFFdOpen(own, "received.tif", "w");
        if (!tif && own >= 0)
            ::close(own);
        return tif;
    }

    // Gives the finished file the name path; false with errno set when it cannot have it
    // (EEXIST: taken). link() never replaces a file.
    bool LinkAs(const std::string& path) const
    {
        if (m_fd < 0)
            return ::link(m_temp.c_str(), path.c_str()) == 0;
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

private:
    int m_fd;
    std::string m_temp;
};

// The number of a "faxNNNNNN.tif" name (six digits or more), 0 for any other name.
long long FaxFileNumber(const std::string& name)
{
    if (name.size() < 13 || name.compare(0, 3, "fax") != 0 || name.compare(name.size() - 4, 4, ".tif") != 0)
        return 0;
    long long number = 0;
    for (size_t i = 3; i + 4 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || number > 999999999999LL)
            return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// The next number of a "faxNNNNNN.tif" name in the folder. The folder is read once for its
// highest number; after that each fax takes the next one.
long long TakeFaxNumber(const std::string& folder)
{
    static std::map<std::string, long long> next; // by folder
    std::lock_guard lock(g_numberMutex);
    auto it = next.find(folder);
    if (it == next.end()) {
        long long highest = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            highest = std::max(highest, FaxFileNumber(entry.path().filename().string()));
        it = next.emplace(folder, highest + 1).first;
    }
    return it->second++;
}

// Renames the finished file to the next faxNNNNNN.tif (more digits past 999999). Only the
// number is taken under the lock, so faxes ending together are not held up by each other's
// link(); link() never replaces a file and steps on only when another program took that name.
std::string Publish(const std::string& folder, const IncomingFile& file)
{
    while (true) {
        char name[40];
        std::snprintf(name, sizeof name, "/fax%06lld.tif", TakeFaxNumber(folder));
        const std::string path = folder + name;
        if (file.LinkAs(path))
            return path;
        if (errno != EEXIST)
            return {};
    }
}

void SetPageTags(TIFF* tif, int index, int count, double xdpi, double ydpi)
{
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(index), static_cast<uint16_t>(count));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(xdpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(ydpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

double Dpi(int dotsPerMetre, double fallback)
{
    return dotsPerMetre > 0 ? std::round(dotsPerMetre / 39.37) : fallback;
}

bool MakeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

} // namespace

namespace {

// How one page goes into the file: its tags; then its rows, one scan line each.
struct PageLayout {
    QImage image; // Format_Mono with index 1 black, or Format_RGB888
    uint16_t bitsPerSample;
    uint16_t samplesPerPixel;
    uint16_t compression;
    uint16_t photometric;
    uint32_t rowsPerStrip;
    double fallbackDpiX;
    double fallbackDpiY;
};

// Writes the pages into a temporary file and publishes it; empty when any page failed.
std::string WritePages(const std::string& folder, int count, const std::function<PageLayout(int)>& pageAt)
{
    if (!MakeFolder(folder) || count <= 0)
        return {};
    IncomingFile file(folder);
    bool written = true;
    {
        std::unique_ptr<TIFF, TiffCloser> tif(file.OpenTiff());
        if (!tif)
            return {};
        for (int i = 0; i < count && written; ++i) {
            PageLayout page = pageAt(i);
            written = !page.image.isNull(); // a page that could not be decoded
            if (!written)
                break;
            TIFF* t = tif.get();
            TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.image.width()));
            TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.image.height()));
            TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page.bitsPerSample);
            TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page.samplesPerPixel);
            TIFFSetField(t, TIFFTAG_COMPRESSION, page.compression);
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, page.photometric);
            TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
            TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::min<uint32_t>(page.rowsPerStrip, page.image.height()));
            SetPageTags(t, i, count, Dpi(page.image.dotsPerMeterX(), page.fallbackDpiX),
                Dpi(page.image.dotsPerMeterY(), page.fallbackDpiY));
            for (int y = 0; y < page.image.height() && written; ++y)
                written = TIFFWriteScanline(t, page.image.scanLine(y), static_cast<uint32_t>(y), 0) >= 0;
            written = written && TIFFWriteDirectory(t);
        }
    }
    return written ? Publish(folder, file) : std::string();
}

} // namespace

std::string WriteReceivedBilevel(const std::string& folder, const std::vector<QImage>& pages)
{
    return WritePages(folder, static_cast<int>(pages.size()), [&](int i) {
        QImage image = pages[i].convertToFormat(QImage::Format_Mono);
        // Index 1 must be black so the bits go out as stored (min-is-white).
        if (qGray(image.color(1)) > qGray(image.color(0)))
            image.invertPixels();
        return PageLayout { image, 1, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE,
            static_cast<uint32_t>(image.height()), 204, 196 };
    });
}

std::string WriteReceivedColour(const std::string& folder, const std::vector<QByteArray>& jpegPages)
{
    return WritePages(folder, static_cast<int>(jpegPages.size()), [&](int i) {
        QByteArray bytes = jpegPages[i];
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "jpeg");
        return PageLayout { reader.read().convertToFormat(QImage::Format_RGB888), 8, 3, COMPRESSION_JPEG,
            PHOTOMETRIC_RGB, 16, 200, 200 };
    });
}

bool AppendReceivedLog(
    const std::string& folder, const std::string& port, const std::string& number, int pages, int status)
{
    if (!MakeFolder(folder))
        return false;
    auto quoted = [](const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '\r' || c == '\n')
                continue;
            out += c;
            if (c == '"')
                out += '"';
        }
        return out + "\"";
    };
    const std::string stamp = LocalTimeText(std::time(nullptr), "%Y-%m-%d %H:%M:%S");
    const std::string line = quoted(stamp) + "," + quoted(port) + "," + quoted(number) + "," + std::to_string(pages)
        + "," + std::to_string(status) + "\n";
    // One write in append mode: the line lands whole after the others, with no lock of ours
    // for the ports that end together to queue for.
    return AppendToFile(folder + "/received.log", line);
}
