/*
 * Gives broadcast tests a private world: SetUp points the program's globals at a new folder, the
 * fixture's clock and its recording host, and TearDown empties the queue before it takes the log,
 * clock and host away. The helpers build broadcasts with predictable recipients and pages, and
 * read results back as bytes or pixel counts.
 */
#include "tests/broadcast/BroadcastTestEnv.h"

#include <QThread>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <tiffio.h>
#include <vector>

#include "broadcast/FileIo.h"
#include "outside/platform/IniFile.h"
#include "ports/TroubleshootingLog.h"
#include "tests/support/BilevelTiff.h"
#include "tests/support/TestEnv.h"

void BroadcastTest::SetUp()
{
    // The counter lives as long as the process, so tests run in one process get case1, case2 and
    // so on, and don't share files.
    static int n = 0;
    folder = TestTempRoot() + "/case" + std::to_string(++n);
    ::mkdir(folder.c_str(), 0755);
    g_szDataFolder = folder;
    theApp.m_szIniFile = folder + "/Sendwell.ini";
    theApp.m_bClosing = false;
    theApp.m_nTroubleshootType = 1;
    theApp.m_pTroubleshootLog = std::make_shared<TroubleshootingLog>();
    SetClock(&clock);
    SetBroadcastHost(&host);
}

void BroadcastTest::TearDown()
{
    FreeQueuedBroadcasts();
    g_pSetupBroadcast = nullptr;
    theApp.m_pTroubleshootLog.reset();
    SetClock(nullptr);
    SetBroadcastHost(nullptr);
}

void BroadcastTest::SetIni(const char* section, const char* key, const std::string& value)
{
    ASSERT_TRUE(ini::WriteString(theApp.m_szIniFile, section, key, value));
}

std::string BroadcastTest::ReadFile(const std::string& path) const
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

void BroadcastTest::WriteFile(const std::string& path, const std::string& bytes) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The caller owns the result until it is queued. The dialled and listed numbers differ by a dash,
// 5550001 against 555-0001, so a test can see which one was used.
CBroadcast* BroadcastTest::MakeBroadcast(int recipients, std::time_t start)
{
    auto* b = new CBroadcast;
    b->m_tStart = start;
    b->MakeFolders();
    b->SetFileNames();
    if (recipients > 0) {
        b->AllocateRecipients(recipients);
        for (int i = 0; i < recipients; ++i) {
            b->ResetRecipient(i);
            BroadcastRecipient& r = b->m_pRecipients[i];
            SetRecipientField(r.szName, ("Name" + std::to_string(i)).c_str());
            SetRecipientField(r.szCompany, "Co");
            SetRecipientField(r.szFaxNumber, ("555000" + std::to_string(i)).c_str());
            SetRecipientField(r.szOriginalNumber, ("555-000" + std::to_string(i)).c_str());
        }
    }
    return b;
}

void BroadcastTest::WriteDocumentPage(CBroadcast* b, bool blank) const
{
    // A growing black wedge along the top rows, or nothing.
    ASSERT_TRUE(WriteBilevelTiff(b->m_szDocPagesTif, {}, [blank](int, int y, std::vector<unsigned char>& row) {
        // Row y gets y + 1 bytes of eight black pixels, cut at the row's length: 8 pixels in row
        // 0, 80 in row 9.
        if (!blank)
            std::fill(row.begin(), row.begin() + std::min<size_t>(static_cast<size_t>(y) + 1, row.size()), 0xFF);
    }));
    b->m_nDocPages = 1;
}

// Gives -1 for a file that can't be opened, but 0 when it opens and can't be decoded.
int BroadcastTest::BlackPixelsInTopRows(const std::string& tiffPath, int rows)
{
    TIFF* tif = TIFFOpen(tiffPath.c_str(), "r");
    if (!tif)
        return -1;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
    int black = 0;
    // Top-left orientation puts the top row first in the buffer, so the first width * rows entries
    // are the wanted rows.
    if (TIFFReadRGBAImageOriented(tif, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0))
        for (size_t i = 0; i < static_cast<size_t>(width) * std::min<uint32_t>(height, rows); ++i)
            black += TIFFGetR(rgba[i]) < 128 ? 1 : 0;
    TIFFClose(tif);
    return black;
}
