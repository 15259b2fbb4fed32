/*
 * Checks that a cover page template is filled with the right recipient's data, both by calling the
 * fill function directly and by sending a whole broadcast over simulated lines. The expected page
 * is made by putting the texts into the same template by hand and rendering it, then comparing it
 * pixel by pixel with the TIFF on disk. One test instead walks the template through the ZelCp
 * calls, to check what the operator is shown and what is kept afterwards. Field texts and the fill
 * hook are global state, so the fixture sets them up and puts them back around each test.
 */
#include <gmock/gmock.h>

#include <QDir>
#include <QFileInfo>
#include <thread>
#include <tiffio.h>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CoverPageFill.h"
#include "broadcast/FaxFormat.h"
#include "outside/coverpage/CpRender.h"
#include "outside/coverpage/CpTemplate.h"
#include "outside/platform/IniFile.h"
#include "tests/broadcast/SimLineTest.h"

using namespace coverpage;

namespace {

CpObject Field(int code, QRect rect, bool multiline = false)
{
    CpObject obj;
    obj.type = CpObjectType::Field;
    obj.fieldCode = code;
    obj.rect = rect;
    obj.multiline = multiline;
    obj.font.pointSize = 14;
    return obj;
}

// A template with every kind of field source but the clock.
CpTemplate RecipientTemplate()
{
    // The order matters: Reference and ExpectedTexts go by position, with the label at index 0 and
    // then name (5), company (6), listed number (8), sender (1) and free text (10).
    CpTemplate tpl;
    CpObject title;
    title.type = CpObjectType::Label;
    title.rect = QRect(50, 40, 750, 80);
    title.text = QStringLiteral("FAX");
    title.font.pointSize = 30;
    tpl.objects.push_back(title);
    tpl.objects.push_back(Field(5, QRect(100, 200, 600, 40)));
    tpl.objects.push_back(Field(6, QRect(100, 250, 600, 40)));
    tpl.objects.push_back(Field(8, QRect(100, 300, 600, 40)));
    tpl.objects.push_back(Field(1, QRect(100, 400, 600, 40)));
    tpl.objects.push_back(Field(10, QRect(100, 500, 600, 200), true));
    return tpl;
}

// What the page of a recipient must look like: the same template filled by hand.
imaging::PageImage Reference(const std::vector<QString>& texts, int mode)
{
    CpTemplate tpl = RecipientTemplate();
    // Starts at 1 to leave the label alone, so texts[0] goes into object 1. The vector needs an
    // entry for each of the five fields.
    for (size_t i = 1; i < tpl.objects.size(); ++i)
        tpl.objects[i].text = texts[i - 1];
    CpRaster raster;
    // Mode 1 goes with the fine format and mode 0 with standard; with the wrong mode the reference
    // would not match the filled page.
    EXPECT_TRUE(RasterFor(tpl, mode, 0, raster));
    return RenderPage(tpl, raster);
}

// The first page of a TIFF file, black pixels as true.
std::vector<bool> FirstPage(const std::string& path, int& w, int& h)
{
    // An unopenable file leaves both sizes 0 and the result empty. If only the decoding fails, the
    // sizes are set but the result is still empty, so callers must check for that.
    w = h = 0;
    std::vector<bool> black;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return black;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::vector<std::uint32_t> rgba(size_t(width) * height);
    if (TIFFReadRGBAImageOriented(tif, width, height, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
        black.resize(rgba.size());
        // Red is the low byte of a packed RGBA value and is enough to tell black from white on a
        // bilevel page.
        for (size_t i = 0; i < rgba.size(); ++i)
            black[i] = (rgba[i] & 0xFF) < 128;
    }
    TIFFClose(tif);
    w = int(width);
    h = int(height);
    return black;
}

bool SamePage(const std::vector<bool>& page, int w, int h, const imaging::PageImage& reference)
{
    // An empty page means the file could not be read, and must not pass as equal. The size check
    // also keeps the index y * w + x within both pages.
    if (page.empty() || w != reference.Width() || h != reference.Height())
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (page[size_t(y) * size_t(w) + size_t(x)] != (reference.PixelIndex(x, y) == 0))
                return false;
    return true;
}

class CoverPageFillTest : public SimLineTest {
protected:
    void SetUp() override
    {
        // The base class comes first because the template path and the ini setting below need its
        // folder and ini file.
        SimLineTest::SetUp();
        templatePath = folder + "/offer.cpg";
        ASSERT_TRUE(SaveTemplate(QString::fromStdString(templatePath), RecipientTemplate(), nullptr));
        SetIni("CoverPage", "From Name", "Sally Sender");
        // Clearing has to come before SetFreeText, as it wipes the free text too.
        ClearCoverPageFields();
        SetFreeText(1, "Prices go up on Monday");
        // The hook outlives the test, so the old value is kept for TearDown. Tests that call
        // FillRecipientCoverPage themselves don't depend on it; the full broadcast does.
        saved = g_personalisation;
        g_personalisation.fillCoverPage = FillRecipientCoverPage;
    }
    void TearDown() override
    {
        g_personalisation = saved;
        ClearCoverPageFields();
        SimLineTest::TearDown();
    }
    // A test that only fills pages deletes the broadcast itself; one that passes it to Start does
    // not.
    CBroadcast* MakeCoverBroadcast(int recipients)
    {
        CBroadcast* b = MakeBroadcast(recipients, clock.now);
        b->m_nCoverPages = 1;
        b->m_bCoverTemplate = 1;
        b->m_szCoverTemplate = templatePath;
        return b;
    }
    // Same order as the fields in RecipientTemplate. For i = 1 the number is 555-0001, the listed
    // form with its dash, not the dialled 5550001.
    static std::vector<QString> ExpectedTexts(int i)
    {
        return { QStringLiteral("Name%1").arg(i), QStringLiteral("Co"), QStringLiteral("555-000%1").arg(i),
            QStringLiteral("Sally Sender"), QStringLiteral("Prices go up on Monday") };
    }

    std::string templatePath;
    BroadcastPersonalisation saved;
};

} // namespace

TEST_F(CoverPageFillTest, EachRecipientsPageCarriesItsOwnFieldsAndTheListedNumber)
{
    CBroadcast* b = MakeCoverBroadcast(2);
    // Only the dialled number changes. Recipient 1's page must still show 555-0001.
    SetRecipientField(b->m_pRecipients[1].szFaxNumber, "9,15550001"); // as dialled, with access digits
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(FillRecipientCoverPage(*b, i, kFaxFormatFine), 1);
        int w = 0, h = 0;
        // Both recipients' pages go to the same m_szCoverTif, so each must be read before the next
        // fill replaces it.
        const std::vector<bool> page = FirstPage(b->m_szCoverTif, w, h);
        EXPECT_TRUE(SamePage(page, w, h, Reference(ExpectedTexts(i), 1)));
    }
    delete b;
}

TEST_F(CoverPageFillTest, FormatsGiveTheirFilesAndAnUnloadableTemplateLeavesNone)
{
    CBroadcast* b = MakeCoverBroadcast(1);
    ASSERT_EQ(FillRecipientCoverPage(*b, 0, kFaxFormatStandard), 1);
    int w = 0, h = 0;
    const std::vector<bool> page = FirstPage(b->m_szCoverTif, w, h);
    EXPECT_TRUE(SamePage(page, w, h, Reference(ExpectedTexts(0), 0)));
    ASSERT_EQ(FillRecipientCoverPage(*b, 0, kFaxFormatColour), 1);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(b->m_szCoverJpg)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(b->m_szCoverTif))) << "the old page is gone";

    // The JSON breaks off inside the page object. The fill must then return 0 and also remove the
    // JPEG left by the colour fill, or an outdated page could go out.
    WriteFile(templatePath, "{\"format\":\"sendwell-cpg\",\"version\":1,\"page\":{\"width\":850"); // damaged
    EXPECT_EQ(FillRecipientCoverPage(*b, 0, kFaxFormatFine), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(b->m_szCoverJpg)));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(b->m_szCoverTif)));
    EXPECT_EQ(FillRecipientCoverPage(*b, 5, kFaxFormatFine), 0) << "no such recipient";
    delete b;
}

TEST_F(CoverPageFillTest, TwoBroadcastsFillingAtOnceNeverSwapPages)
{
    CBroadcast* a = MakeCoverBroadcast(1);
    // The second broadcast gets a start time five seconds after the first, so the two are not made
    // with the same one.
    clock.now += 5;
    CBroadcast* b = MakeCoverBroadcast(2);
    // Makes the two threads' pages differ in name as well as number, so a swapped page shows up as
    // a mismatch.
    SetRecipientField(b->m_pRecipients[1].szName, "Other");
    // Each of the 2 x 5 rounds can add two, one for a failed fill and one for a wrong page. The
    // total is checked once both threads have ended.
    std::atomic<int> wrong { 0 };
    auto fill = [&wrong](CBroadcast* broadcast, int recipient, const imaging::PageImage* expected) {
        for (int k = 0; k < 5; ++k) {
            if (FillRecipientCoverPage(*broadcast, recipient, kFaxFormatFine) != 1)
                ++wrong;
            int w = 0, h = 0;
            const std::vector<bool> page = FirstPage(broadcast->m_szCoverTif, w, h);
            if (!SamePage(page, w, h, *expected))
                ++wrong;
        }
    };
    // Both references are rendered before the threads start and are only read by them, and they
    // outlive the joins below.
    const imaging::PageImage first = Reference(ExpectedTexts(0), 1);
    std::vector<QString> other = ExpectedTexts(1);
    other[0] = QStringLiteral("Other");
    const imaging::PageImage second = Reference(other, 1);
    std::thread t1(fill, a, 0, &first);
    std::thread t2(fill, b, 1, &second);
    t1.join();
    t2.join();
    EXPECT_EQ(wrong, 0);
    delete a;
    delete b;
}

TEST_F(CoverPageFillTest, FillerShowsSenderAndTypedNumberAndStoresWhatWasConfirmed)
{
    CpTemplate tpl = RecipientTemplate();
    tpl.objects.push_back(Field(9, QRect(100, 800, 600, 40)));
    tpl.objects.push_back(Field(18, QRect(100, 900, 600, 40)));
    // Multiline in the template, yet its text must end up on one line of the ini, as checked
    // below.
    tpl.objects.back().multiline = true;
    ASSERT_TRUE(SaveTemplate(QString::fromStdString(templatePath), tpl, nullptr));
    SetFillerToFax("555-1234");
    ZelCpHandle h = ZelCpLoad(templatePath.c_str());
    ASSERT_NE(h, nullptr);
    const std::time_t when = 1767225600 + 9 * 3600 + 5 * 60; // 1 January 2026, 09:05 UTC
    SetFillerShownFields(h, when);
    // Keyed by field code. The text is copied out because rec is reused for the next object.
    std::map<int, std::string> shown;
    ZelCpObjectRecord rec;
    for (int more = ZelCpFirstObject(h, &rec); more; more = ZelCpNextObject(h, &rec))
        if (rec.nType == kZelCpTypeText)
            shown[rec.nFieldCode] = rec.pText;
    EXPECT_EQ(shown[1], "Sally Sender");
    EXPECT_EQ(shown[5], "");
    EXPECT_EQ(shown[8], "555-1234");
    EXPECT_EQ(shown[9], "1/01/2026   9:05");
    EXPECT_EQ(shown[10], "Prices go up on Monday");

    // The operator types; a line break in a recipient field must not reach the ini.
    const std::map<int, std::string> typed = { { 1, "New Sender" }, { 5, "Ann" }, { 8, "999" }, { 9, "later" },
        { 10, "line one\nline two" }, { 18, "12345\nX-Injected=1" } };
    for (int more = ZelCpFirstObject(h, &rec); more; more = ZelCpNextObject(h, &rec))
        if (rec.nType == kZelCpTypeText && typed.count(rec.nFieldCode)) {
            // The text is cut to the buffer's size and changed in the record; ZelCpSetObject then
            // hands the record back to the template. Fields without an entry in typed, such as
            // company (6), are left as they were.
            std::snprintf(rec.pText, kZelCpTextBufferSize, "%s", typed.at(rec.nFieldCode).c_str());
            ZelCpSetObject(h, &rec);
        }
    // Must run before ZelCpFree, since it reads the confirmed texts through the handle.
    StoreConfirmedFields(h);
    ZelCpFree(h);
    EXPECT_EQ(ini::ReadString(theApp.m_szIniFile, "CoverPage", "From Name", "?"), "New Sender");
    EXPECT_EQ(ini::ReadString(theApp.m_szIniFile, "CoverPage", "To Name", "?"), "Ann");
    // The line break has become a space, so the second line stays part of the zip value and does
    // not turn into a key of its own. The default "?" tells a missing key from an empty value.
    EXPECT_EQ(ini::ReadString(theApp.m_szIniFile, "CoverPage", "To Zip", "?"), "12345 X-Injected=1");
    EXPECT_EQ(ini::ReadString(theApp.m_szIniFile, "CoverPage", "To Fax", "?"), "?") << "not stored";
    EXPECT_FALSE(ini::ReadValue(theApp.m_szIniFile, "CoverPage", "X-Injected").has_value());
    EXPECT_EQ(FreeText(1), "line one\nline two");
    // The typed 999 is dropped: the number set before the filler opened is still there.
    EXPECT_EQ(FillerToFax(), "555-1234");
    ClearCoverPageFields();
    EXPECT_EQ(FreeText(1), "");
    EXPECT_EQ(FillerToFax(), "");
}

TEST_F(CoverPageFillTest, BroadcastToThreeRecipientsSendsEachItsOwnCoverPage)
{
    OpenPorts(3);
    CBroadcast* b = MakeCoverBroadcast(3);
    Start(b);
    ASSERT_TRUE(TickUntil([&] { return g_pCurrentBroadcast.load() == nullptr; }, 60));
    const QDir outbox(QString::fromStdString(folder + "/SimulatedFaxes"));
    const QStringList faxes = outbox.entryList({ QStringLiteral("*.tif") }, QDir::Files, QDir::Name);
    ASSERT_EQ(faxes.size(), 3);
    std::vector<imaging::PageImage> references;
    // Mode 0, so the sent pages are expected in standard resolution.
    for (int i = 0; i < 3; ++i)
        references.push_back(Reference(ExpectedTexts(i), 0));
    // Counts the faxes equal to each recipient's reference. File order need not follow recipient
    // order, so every fax is compared with all three. If recipient 1's page also went to recipient
    // 0, the counts would be 0, 2, 1.
    std::vector<int> matchedBy(3, 0);
    std::vector<std::vector<bool>> pages;
    for (const QString& fax : faxes) {
        int w = 0, h = 0;
        pages.push_back(FirstPage(outbox.filePath(fax).toStdString(), w, h));
        for (int i = 0; i < 3; ++i)
            matchedBy[size_t(i)] += SamePage(pages.back(), w, h, references[size_t(i)]);
    }
    EXPECT_THAT(matchedBy, testing::ElementsAre(1, 1, 1)) << "every recipient got exactly their own page";

    // The pages differ only where the recipient's name and number stand.
    const double sx = 1728.0 / 850, sy = double(references[0].Height()) / 1100;
    // Scales template units (850 x 1100) to pixels: x starts at int(203.29) = 203 and the width is
    // 1219 + 2 = 1221. The height of 140 spans name, company and number, from 200 to 340; company
    // is the same for all. The extra 2 makes up for rounding down.
    const QRect nameAndNumber(int(100 * sx), int(200 * sy), int(600 * sx) + 2, int(140 * sy) + 2);
    int outside = 0, inside = 0;
    for (int y = 0; y < references[0].Height(); ++y)
        for (int x = 0; x < references[0].Width(); ++x)
            if (references[0].PixelIndex(x, y) != references[1].PixelIndex(x, y))
                ++(nameAndNumber.contains(x, y) ? inside : outside);
    // Without a difference inside, the pages would be identical and the check for differences
    // outside would prove nothing.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}
