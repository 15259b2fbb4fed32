/*
 * Builds the pages and files the image tests open: bilevel and grey pages in memory, a multi-page
 * TIFF on disk, and damage to such a TIFF made by patching offsets in its bytes. BreakTiffPage
 * changes a finished file in place, so it must run after WriteGroup4Tiff and before the file is
 * loaded. PdfPageCount reads a PDF back through an outside program.
 */
#include "tests/imaging/ui/ImageFixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include "outside/imaging/TiffFormat.h"
#include "tests/support/TestEnv.h"

namespace fixtures {

std::string TestPath(const std::string& name)
{
    return TestTempRoot() + "/" + name;
}

imaging::PageImage NumberedBilevelPage(int width, int height, int number, int xDpi, int yDpi)
{
    imaging::PageImage page = imaging::PageImage::Create(width, height, 1);
    // The second condition clips the band on a short page: number 4 asks for 50 rows, but a height
    // of 30 gets 30.
    for (int y = 0; y < 10 * (number + 1) && y < height; ++y) {
        for (int x = 0; x < width; ++x)
            page.SetPixelIndex(x, y, 0);
    }
    page.SetDpi(xDpi, yDpi);
    return page;
}

imaging::PageImage GreyPage(int width, int height)
{
    imaging::PageImage page = imaging::PageImage::Create(width, height, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            page.SetPixelIndex(x, y, (x + y) % 256);
    }
    page.SetDpi(200, 200);
    return page;
}

std::string WriteGroup4Tiff(const std::string& name, int pages)
{
    const std::string path = TestPath(name);
    // Pages are appended to what is there, so an older file of the same name would leave extra
    // pages in front.
    QFile::remove(QString::fromStdString(path));
    for (int i = 0; i < pages; ++i) {
        const bool ok = imaging::TiffAppendPage(
            path, NumberedBilevelPage(1728, 2200, i, 204, 196), imaging::TiffCompression::Group4);
        EXPECT_TRUE(ok) << "page " << i;
    }
    return path;
}

void BreakTiffPage(const std::string& path, int page)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("II")) << "little-endian TIFF expected";
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    quint32 ifd = u32(4);
    // A directory is a 16-bit entry count, 12 bytes per entry, then the 32-bit offset of the next
    // directory. With 10 entries that link lies 122 bytes in.
    for (int i = 0; i < page; ++i)
        ifd = u32(ifd + 2 + 12 * u16(ifd));
    const int entries = u16(ifd);
    for (int e = 0; e < entries; ++e) {
        const qsizetype entry = ifd + 2 + 12 * e;
        if (u16(entry) != 273) // StripOffsets
            continue;
        const quint32 count = u32(entry + 4);
        const quint32 past = quint32(bytes.size()) + 100000;
        if (count == 1) {
            // A single offset sits in the entry itself. The type becomes LONG because a SHORT
            // would keep only 16 bits of the new value.
            qToLittleEndian<quint16>(4, bytes.data() + entry + 2); // LONG
            qToLittleEndian<quint32>(past, bytes.data() + entry + 8);
        } else {
            const quint32 table = u32(entry + 8);
            for (quint32 s = 0; s < count; ++s)
                qToLittleEndian<quint32>(past, bytes.data() + table + 4 * s);
        }
    }
    file.seek(0);
    file.write(bytes);
}

int PdfPageCount(const std::string& path)
{
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", { QString::fromStdString(path) });
    if (!pdfinfo.waitForFinished(20000) || pdfinfo.exitCode() != 0)
        return -1;
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    const QRegularExpressionMatch match = QRegularExpression("Pages:\\s+(\\d+)").match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace fixtures
