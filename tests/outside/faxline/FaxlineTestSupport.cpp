#include "tests/outside/faxline/FaxlineTestSupport.h"

#include <QImage>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "outside/faxline/LineSettings.h"
#include "tests/support/TestEnv.h"

FaxlineFixture::FaxlineFixture(const std::string& simulatorLines, const std::string& otherSections)
{
    static int counter = 0;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder = TestTempRoot() + "/faxline-" + (info ? std::string(info->name()) : "x") + "-" + std::to_string(++counter);
    std::filesystem::create_directories(folder);
    iniFile = folder + "/Sendwell.ini";
    outbox = folder + "/outbox";
    std::ofstream(iniFile) << "[Simulator]\nOutbox=" << outbox << "\n"
                           << simulatorLines << "\n"
                           << otherSections << "\n";
    SetFaxLineSettings({ iniFile, folder + "/data" });
    CalyxInitDriver(0);
    CalyxSetNotifyWindow(&events);
}

FaxlineFixture::~FaxlineFixture()
{
    CalyxReleaseDriver(1);
    KillFaxMessage(&events);
    events.Pump([](const CalyxEvent&) {});
}

void FaxlineFixture::Handle(const CalyxEvent& event)
{
    seen.push_back({ event.code, event.object });
    if (onEvent)
        onEvent(event);
}

bool FaxlineFixture::PumpUntilEnd(TCFaxNormal* fax, std::chrono::milliseconds timeout)
{
    auto ended = [&] {
        for (const Seen& s : seen)
            if (s.code == CALYX_END_OF_FAX_SEND && s.object == fax)
                return true;
        return false;
    };
    return events.PumpUntil([this](const CalyxEvent& e) { Handle(e); }, ended, timeout);
}

bool FaxlineFixture::PumpUntilCount(int code, size_t count, std::chrono::milliseconds timeout)
{
    return events.PumpUntil(
        [this](const CalyxEvent& e) { Handle(e); }, [&] { return CountOf(code) >= count; }, timeout);
}

void FaxlineFixture::PumpFor(std::chrono::milliseconds time)
{
    events.PumpUntil([this](const CalyxEvent& e) { Handle(e); }, [] { return false; }, time);
}

std::vector<int> FaxlineFixture::CodesFor(const void* object) const
{
    std::vector<int> codes;
    for (const Seen& s : seen)
        if (s.object == object)
            codes.push_back(s.code);
    return codes;
}

size_t FaxlineFixture::CountOf(int code) const
{
    size_t n = 0;
    for (const Seen& s : seen)
        n += s.code == code;
    return n;
}

void WriteTestPages(const std::string& path, int pages, int width, int height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    std::vector<unsigned char> row((width + 7) / 8);
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, p, pages);
        for (int y = 0; y < height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            // A bar 40 rows high, lower on each page, well below any header band.
            const int top = 150 + 20 * p;
            if (y >= top && y < top + 40)
                std::fill(row.begin() + 10, row.begin() + 60, 0xFF);
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

void WriteTestJpeg(const std::string& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(path), "JPEG"));
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

int CountTiffPages(const std::string& report)
{
    int n = 0;
    for (size_t at = report.find("TIFF Directory"); at != std::string::npos; at = report.find("TIFF Directory", at + 1))
        ++n;
    return n;
}
