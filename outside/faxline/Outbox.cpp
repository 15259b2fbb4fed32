#include "outside/faxline/Outbox.h"

#include <QBuffer>
#include <QImageReader>
#include <tiffio.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_outboxMutex; // names are taken and the log appended one writer at a time

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

std::string TempName(const std::string& folder)
{
    static std::atomic<unsigned> counter { 0 };
    return folder + "/.receiving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tif";
}

// Renames the finished file to the first free faxNNNNNN.tif (link() never replaces a file).
std::string Publish(const std::string& folder, const std::string& temp)
{
    // The search starts behind the last name taken, so a full outbox costs no rescans.
    static int next = 1;
    std::lock_guard lock(g_outboxMutex);
    for (int tries = 0; tries < 1000000; ++tries, ++next) {
        if (next > 999999)
            next = 1;
        char name[32];
        std::snprintf(name, sizeof name, "/fax%06d.tif", next);
        const std::string path = folder + name;
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            ++next;
            return path;
        }
        if (errno != EEXIST)
            break;
    }
    ::unlink(temp.c_str());
    return {};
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

std::string WriteReceivedBilevel(const std::string& folder, const std::vector<QImage>& pages)
{
    if (!MakeFolder(folder) || pages.empty())
        return {};
    const std::string temp = TempName(folder);
    {
        std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(temp.c_str(), "w"));
        if (!tif)
            return {};
        const int count = static_cast<int>(pages.size());
        for (int i = 0; i < count; ++i) {
            QImage page = pages[i].convertToFormat(QImage::Format_Mono);
            // Index 1 must be black so the bits go out as stored (min-is-white).
            if (qGray(page.color(1)) > qGray(page.color(0)))
                page.invertPixels();
            TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width()));
            TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height()));
            TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tif.get(), TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
            TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height()));
            SetPageTags(tif.get(), i, count, Dpi(page.dotsPerMeterX(), 204), Dpi(page.dotsPerMeterY(), 196));
            for (int y = 0; y < page.height(); ++y)
                if (TIFFWriteScanline(tif.get(), page.scanLine(y), static_cast<uint32_t>(y), 0) < 0) {
                    tif.reset();
                    ::unlink(temp.c_str());
                    return {};
                }
            if (!TIFFWriteDirectory(tif.get())) {
                tif.reset();
                ::unlink(temp.c_str());
                return {};
            }
        }
    }
    return Publish(folder, temp);
}

std::string WriteReceivedColour(const std::string& folder, const std::vector<QByteArray>& jpegPages)
{
    if (!MakeFolder(folder) || jpegPages.empty())
        return {};
    const std::string temp = TempName(folder);
    {
        std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(temp.c_str(), "w"));
        if (!tif)
            return {};
        const int count = static_cast<int>(jpegPages.size());
        for (int i = 0; i < count; ++i) {
            QByteArray bytes = jpegPages[i];
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer, "jpeg");
            QImage page = reader.read().convertToFormat(QImage::Format_RGB888);
            if (page.isNull()) {
                tif.reset();
                ::unlink(temp.c_str());
                return {};
            }
            TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width()));
            TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height()));
            TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
            TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 16u);
            SetPageTags(tif.get(), i, count, Dpi(page.dotsPerMeterX(), 200), Dpi(page.dotsPerMeterY(), 200));
            for (int y = 0; y < page.height(); ++y)
                if (TIFFWriteScanline(tif.get(), page.scanLine(y), static_cast<uint32_t>(y), 0) < 0) {
                    tif.reset();
                    ::unlink(temp.c_str());
                    return {};
                }
            if (!TIFFWriteDirectory(tif.get())) {
                tif.reset();
                ::unlink(temp.c_str());
                return {};
            }
        }
    }
    return Publish(folder, temp);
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
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const std::string line = quoted(stamp) + "," + quoted(port) + "," + quoted(number) + "," + std::to_string(pages)
        + "," + std::to_string(status) + "\n";
    std::lock_guard lock(g_outboxMutex);
    const int fd = ::open((folder + "/received.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return ok;
}
