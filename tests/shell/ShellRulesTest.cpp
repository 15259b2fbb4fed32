/*
 * Checks the small rules behind the shell's windows and menus: zoom steps, recent files, document
 * kinds, open filters, window placement and the texts for failed opens. Most tests write a small
 * ini file with FreshIni, call one function and compare the result or the stored keys. Some
 * functions take the ini path as an argument; the work-folder and placement tests instead point
 * the shared theApp.m_szIniFile at the new file, which has to happen before the call. That value
 * stays set afterwards, so a test must not count on what an earlier one left there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "outside/platform/IniFile.h"
#include "shell/CBroadcastApp.h"
#include "shell/DocumentPaths.h"
#include "shell/RecentFileList.h"
#include "shell/SettingsStore.h"
#include "shell/ShellOpenErrors.h"
#include "shell/WindowPlacement.h"
#include "shell/ZoomSteps.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of its statement and the file
// is complete when the path is returned. Truncating lets a table of cases reuse one name without
// keeping text from the case before.
std::string FreshIni(const std::string& name, const std::string& text)
{
    const std::string path = TestTempRoot() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

TEST(ZoomStepsTest, BrokenStepsKeepTheBuiltInOnes)
{
    // One broken rule is enough to lose the whole section: the reader then returns no value rather
    // than the steps it could read. Steps must rise strictly, so E_3=150 after E_2=150 is refused
    // although it does not fall.
    struct Case {
        const char* name;
        const char* text;
        bool valid;
    } cases[] = {
        { "good", "BASE=100\nE_NUM=3\nR_NUM=2\nE_1=100\nE_2=150\nE_3=200\nR_1=100\nR_2=200\n", true },
        { "E_1 not the base", "BASE=100\nE_NUM=1\nR_NUM=1\nE_1=90\nR_1=100\n", false },
        { "E_3 not above E_2", "BASE=100\nE_NUM=3\nR_NUM=1\nE_1=100\nE_2=150\nE_3=150\nR_1=100\n", false },
        { "E_NUM of 11", "BASE=100\nE_NUM=11\nR_NUM=1\nE_1=100\nR_1=100\n", false },
        { "R_NUM of 0", "BASE=100\nE_NUM=1\nR_NUM=0\nE_1=100\n", false },
        { "base above 1000", "BASE=1001\nE_NUM=1\nR_NUM=1\nE_1=1001\nR_1=1001\n", false },
        { "reduce falling", "BASE=100\nE_NUM=1\nR_NUM=2\nE_1=100\nR_1=100\nR_2=50\n", false },
        { "missing step", "BASE=100\nE_NUM=2\nR_NUM=1\nE_1=100\nR_1=100\n", false },
        { "nothing stored", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = FreshIni("zoom.ini", std::string("[BZOOM]\n") + c.text);
        EXPECT_EQ(ReadZoomSteps(path).has_value(), c.valid);
    }
}

TEST(ZoomStepsTest, WrittenStepsReadBackInOrder)
{
    const std::string path = FreshIni("zoom-write.ini", "");
    // Both lists start at the base of 50. The table above shows that an enlarge list starting
    // elsewhere is refused on reading, so it would not survive this round trip.
    WriteZoomSteps(path, ZoomSteps { 50, { 50, 75, 100, 200 }, { 50, 100 } });
    EXPECT_EQ(
        FileText(path), "[BZOOM]\nBASE=50\nE_NUM=4\nE_1=50\nE_2=75\nE_3=100\nE_4=200\nR_NUM=2\nR_1=50\nR_2=100\n");
    auto steps = ReadZoomSteps(path);
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->enlarge, (std::vector<int> { 50, 75, 100, 200 }));
    EXPECT_EQ(steps->reduce, (std::vector<int> { 50, 100 }));
}

TEST(RecentFileListTest, NewestFirstFourAtMostAndKeptAcrossRuns)
{
    const std::string profile = FreshIni("profile.ini", "");
    RecentFileList list(profile);
    // After the first four the list is d, c, b, a. Adding e drops a, the oldest, and gives e, d,
    // c, b. Adding c again moves it to the front instead of storing it twice, which leaves c, e,
    // d, b.
    for (const char* path : { "/a.tif", "/b.tif", "/c.tif", "/d.tif", "/e.tif", "/c.tif" })
        list.Add(path);
    const std::vector<std::string> expected { "/c.tif", "/e.tif", "/d.tif", "/b.tif" };
    EXPECT_EQ(list.Entries(), expected);
    EXPECT_EQ(ini::ReadString(profile, "Recent File List", "File1", ""), "/c.tif");
    EXPECT_EQ(ini::ReadString(profile, "Recent File List", "File4", ""), "/b.tif");

    RecentFileList again(profile);
    again.Load();
    EXPECT_EQ(again.Entries(), expected);
    // Three entries remain and move up to File1 to File3. The File4 key has to be deleted as well,
    // or the old last entry would come back at the next load.
    again.Remove("/e.tif");
    EXPECT_FALSE(ini::ReadValue(profile, "Recent File List", "File4").has_value());
}

TEST(RecentFileListTest, CorruptProfileGivesWhatCanBeRead)
{
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end. The literal has 71 characters, so 70 also cuts the last line break and leaves the final
    // line open. File1 is empty and File3 repeats File2, so a single entry is expected.
    const std::string profile = FreshIni("profile-bad.ini",
        std::string("garbage\0\xff\n[Recent File List]\nFile1=\nFile2=/x.tif\n"
                    "File3=/x.tif\n[[broken\n",
            70));
    RecentFileList list(profile);
    list.Load();
    EXPECT_EQ(list.Entries(), std::vector<std::string> { "/x.tif" });
}

TEST(DocumentPathsTest, OfficeDocumentsByTheirExtension)
{
    // Only the ending after the last dot of the file name counts, in either letter case. A dot in
    // a folder name, a bare "pdf" without a dot and an inner ".pdf" before ".gz" do not make an
    // office document.
    struct Case {
        const char* path;
        bool office;
    } cases[] = {
        { "/home/a/Report.PDF", true },
        { "page.HTML", true },
        { "x.htm", true },
        { "sheet.xls", true },
        { "deck.Pps", true },
        { "a.ppt", true },
        { "letter.rtf", true },
        { "notes.doc", true },
        { "notes.txt", false },
        { "fax.tif", false },
        { "/dir.pdf/file", false },
        { "pdf", false },
        { "a.docx", true },
        { "sheet.XLSX", true },
        { "archive.pdf.gz", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsOfficeDocument(c.path), c.office);
    }
}

TEST(DocumentPathsTest, WorkDirIsTheFolderOfTheChosenFile)
{
    theApp.m_szIniFile = FreshIni("workdir.ini", "");
    struct Case {
        const char* chosen;
        const char* workDir;
    } cases[] = {
        { "/home/op/Faxes/a.tif", "/home/op/Faxes" },
        { "/scan.tif", "/" },
        { "relative.tif", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        theApp.SaveWorkDir(c.chosen);
        // The default "?" tells a missing key from an empty one. For "relative.tif" the stored
        // value must really be empty, so the "/" from the case before has to be overwritten.
        EXPECT_EQ(ReadIniString("StartUp", "WorkDir", "?"), c.workDir);
    }
}

TEST(DocumentPathsTest, OpenFiltersStartWithAllSupportedInBothCases)
{
    const std::string filters = OpenFileFilters();
    EXPECT_EQ(filters.rfind("All Supported Files (*.bmp *.BMP *.tif *.TIF *.tiff *.TIFF *.jpg *.JPG", 0), 0u);
    EXPECT_NE(filters.find(";;PDF Files (*.pdf *.PDF);;"), std::string::npos);
    EXPECT_NE(filters.find(";;JPEG Format (*.jpg *.JPG);;"), std::string::npos);
    // "All Files (*)" is 13 characters long, so this compares the very end of the filter string.
    EXPECT_EQ(filters.substr(filters.size() - 13), "All Files (*)");
    EXPECT_EQ(std::count(filters.begin(), filters.end(), '('), 18);
}

TEST(WindowPlacementTest, StoredPlaceOrEightyPercentMaximized)
{
    // On a 1920 by 1080 screen the default is 80 percent, 1536 by 864, centred: (1920 - 1536) / 2
    // = 192 and (1080 - 864) / 2 = 108. A stored posX of 0 discards the whole stored place,
    // including its maximized=0. A good place without the maximized key is kept but opens
    // maximized.
    struct Case {
        const char* stored;
        int x, y, width, height;
        bool maximized;
    } cases[] = {
        { "", 192, 108, 1536, 864, true },
        { "posX=0\nposY=5\nwidth=700\nheight=500\nmaximized=0\n", 192, 108, 1536, 864, true },
        { "posX=100\nposY=80\nwidth=800\nheight=600\nmaximized=0\n", 100, 80, 800, 600, false },
        { "posX=100\nposY=80\nwidth=800\nheight=600\n", 100, 80, 800, 600, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        theApp.m_szIniFile = FreshIni("place.ini", std::string("[Window size]\n") + c.stored);
        const WindowRect rect = InitialWindowPlacement(1920, 1080);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
        EXPECT_EQ(rect.maximized, c.maximized);
    }
}

TEST(WindowPlacementTest, OnlyNormalPlacesRightOfZeroAreNotedAndStored)
{
    theApp.m_szIniFile = FreshIni("note.ini", "");
    WindowRect rect;
    NoteWindowGeometry(&rect, true, 10, 10, 500, 400);
    StoreWindowPlacement(rect);
    EXPECT_FALSE(fs::file_size(theApp.m_szIniFile) > 0) << "never shown normally: nothing written";

    NoteWindowGeometry(&rect, false, 40, 30, 640, 480);
    // Positions with x at 0 or below must leave the noted 40, 30, 640, 480 alone. The maximized
    // call after them changes only the flag, so the normal size is still there to go back to.
    NoteWindowGeometry(&rect, false, 0, 30, 900, 480);
    NoteWindowGeometry(&rect, false, -20, 30, 900, 480);
    NoteWindowGeometry(&rect, true, 0, 0, 1920, 1080);
    StoreWindowPlacement(rect);
    EXPECT_EQ(ReadIniInt("Window size", "posX", -1), 40);
    EXPECT_EQ(ReadIniInt("Window size", "posY", -1), 30);
    EXPECT_EQ(ReadIniInt("Window size", "width", -1), 640);
    EXPECT_EQ(ReadIniInt("Window size", "height", -1), 480);
    EXPECT_EQ(ReadIniInt("Window size", "maximized", -1), 1);
}

TEST(ShellOpenErrorsTest, TablesDifferWhereTheyShould)
{
    EXPECT_STREQ(AboutLinkFailureText(2), "The specified file was not found.");
    EXPECT_STREQ(QuickStartFailureText(2), "The specified file was not found.");
    EXPECT_STREQ(AboutLinkFailureText(27), "The file name association is incomplete or invalid.");
    EXPECT_STREQ(QuickStartFailureText(27), "The filename association is incomplete or invalid.");
    EXPECT_STREQ(QuickStartFailureText(31), "There is no application associated with the given filename extension.");
    // The two tables cover different codes: -1 has a text in one and a null pointer in the other.
    // A caller has to check for null before using the text.
    EXPECT_STREQ(AboutLinkFailureText(-1), "Invalid window state parameter.");
    EXPECT_EQ(QuickStartFailureText(-1), nullptr);
    EXPECT_EQ(AboutLinkFailureText(4), nullptr);
    EXPECT_EQ(QuickStartFailureText(33), nullptr);
}

} // namespace
