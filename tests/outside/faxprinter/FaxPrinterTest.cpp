// Documents printed into fax pages by the real tools, checked with tiffinfo and gm identify
// and compared with what Ghostscript renders by hand.
#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "outside/faxprinter/FaxPrinter.h"
#include "outside/platform/IniFile.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// Folds a tool's error text into the returned output, so a failure message lands in the compared
// string. The redirection is added at the very end, so in a pipeline or a list it covers the last
// command only: in "tiffinfo x | grep -c y" it applies to grep.
std::string Shell(const std::string& command)
{
    return RunCommand(command + " 2>&1");
}

// Empties what an earlier call of the same name left. The "by-hand" folder is made anew for each
// mode, so the check that pages.tif exists cannot be met by the previous mode's file.
std::string Folder(const std::string& name)
{
    const std::string folder = TestTempRoot() + "/" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A letter page and a landscape page with a circle each, as PDF.
std::string TwoPagePdf()
{
    const std::string folder = Folder("pdf");
    std::ofstream(folder + "/two.ps")
        << "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
           "/Helvetica findfont 40 scalefont setfont 72 700 moveto (Portrait) show\n"
           "newpath 306 396 100 0 360 arc stroke showpage\n"
           "<< /PageSize [792 612] >> setpagedevice\n"
           "72 500 moveto (Landscape) show newpath 396 306 100 0 360 arc stroke showpage\n";
    // The PDF's name holds a space, so it is quoted here and again in the Ghostscript call further
    // down. The script's own path is not quoted, so the temp root must be free of blanks.
    Shell("ps2pdf " + folder + "/two.ps '" + folder + "/Two Pages.pdf'");
    return folder + "/Two Pages.pdf";
}

// The tests that print all share this one spool folder, which is also where JobFolders counts.
FaxPrinterSettings Spool()
{
    return { TestTempRoot() + "/spool", 120 };
}

// The kind follows the last extension, whatever its letter case: "b.Report.DOCX" counts as DOCX. A
// dot in a folder name does not count, so "/my.docs/noextension" has no kind.
TEST(FaxPrinter, ModesAndKinds)
{
    EXPECT_EQ(FaxPageModeOf(1).yDpi, 98);
    EXPECT_EQ(FaxPageModeOf(2).yDpi, 196);
    EXPECT_EQ(FaxPageModeOf(7).yDpi, 196);
    EXPECT_TRUE(FaxPageModeOf(3).colour);
    EXPECT_EQ(FaxPageModeOf(3).xDpi, 200);
    EXPECT_EQ(PrintableKindOf("/a/b.Report.DOCX"), PrintableKind::Office);
    EXPECT_EQ(PrintableKindOf("x.HTM"), PrintableKind::Office);
    EXPECT_EQ(PrintableKindOf("x.pdf"), PrintableKind::Pdf);
    EXPECT_EQ(PrintableKindOf("x.exe"), PrintableKind::None);
    EXPECT_EQ(PrintableKindOf("/my.docs/noextension"), PrintableKind::None);
}

TEST(FaxPrinter, PdfPagesInEachModeAreFaxPages)
{
    const std::string pdf = TwoPagePdf();
    ASSERT_TRUE(fs::exists(pdf));
    struct Case {
        int mode;
        const char* resolution;
        const char* height;
        const char* yDpi;
    };
    // Both heights are the same paper length: 841.89 points are 11.69 inches, which gives 1146
    // rows at 98 dpi and 2292 rows at 196 dpi.
    for (const Case& c : { Case { 1, "204, 98", "1146", "98" }, Case { 2, "204, 196", "2292", "196" } }) {
        SCOPED_TRACE(c.mode);
        FaxPrinterJob job;
        std::string why;
        ASSERT_TRUE(PrintToFaxPages(pdf, c.mode, Spool(), &job, &why)) << why;
        auto pages = GroupFilePages(job.groupFile);
        ASSERT_EQ(pages.size(), 1u); // one multi-page TIFF
        const std::string info = Shell("tiffinfo " + pages[0]);
        // tiffinfo prints one such size line for each page in the file, so a count of 2 proves
        // that both pages are there and that both have the full fax size.
        EXPECT_EQ(
            Shell("tiffinfo " + pages[0] + " | grep -c 'Image Width: 1728 Image Length: " + c.height + "'"), "2\n")
            << info; // the landscape page is turned onto a portrait page too
        EXPECT_THAT(info, HasSubstr(std::string("Resolution: ") + c.resolution + " pixels/inch"));
        EXPECT_THAT(info, HasSubstr("CCITT Group 4"));
        // Pixel for pixel what Ghostscript itself renders of the document on the fax page.
        const std::string byHand = Folder("by-hand") + "/pages.tif";
        // The reference must have exactly the printer's page size: 609.88 points at 204 dpi are
        // 1728 dots. The fixed media keeps the document from choosing its own page, and the fit
        // option scales each page onto the given one.
        Shell(std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffg4 -r204x") + c.yDpi
            + " -dDEVICEWIDTHPOINTS=609.88 -dDEVICEHEIGHTPOINTS=841.89 -dFIXEDMEDIA -dPDFFitPage -sOutputFile=" + byHand
            + " '" + pdf + "'");
        ASSERT_TRUE(fs::exists(byHand));
        // Only the exit status of tiffcmp is looked at, since its output is thrown away and echo
        // prints the status. With -t, differing tags are ignored and the image data decides.
        EXPECT_EQ(Shell("tiffcmp -t " + pages[0] + " " + byHand + " >/dev/null; echo $?"), "0\n");
        // Only the pages and the group file are left in the job's folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(job.folder), fs::directory_iterator()), 2);
    }
    // Colour pages come out as one JPEG each, so the group file lists two files here, where the
    // black and white modes list a single TIFF.
    FaxPrinterJob job;
    std::string why;
    ASSERT_TRUE(PrintToFaxPages(pdf, 3, Spool(), &job, &why)) << why;
    auto pages = GroupFilePages(job.groupFile);
    ASSERT_EQ(pages.size(), 2u);
    for (const std::string& page : pages)
        EXPECT_EQ(Shell("gm identify -format '%m %w %x' " + page), "JPEG 1728 200\n");
}

TEST(FaxPrinter, AWordProcessorDocumentThroughLibreOffice)
{
    const std::string folder = Folder("docx");
    std::ofstream(folder + "/letter.html") << "<html><body><h1>Offer</h1><p>Three pages of prices.</p>"
                                              "<p style='page-break-before: always'>Page two</p></body></html>";
    // A profile folder of its own keeps this LibreOffice apart from one the user may have running,
    // which could otherwise take over the request or hold the profile's lock.
    Shell("cd " + folder + " && soffice -env:UserInstallation=file://" + folder
        + "/profile --headless --convert-to docx:'MS Word 2007 XML' letter.html");
    // Stops here if the test document was not made, so that a LibreOffice problem in the
    // preparation is not taken for a failure of the printer.
    ASSERT_TRUE(fs::exists(folder + "/letter.docx")) << "LibreOffice could not make the test document";
    FaxPrinterJob job;
    std::string why;
    ASSERT_TRUE(PrintToFaxPages(folder + "/letter.docx", 2, Spool(), &job, &why)) << why;
    auto pages = GroupFilePages(job.groupFile);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_THAT(Shell("tiffinfo " + pages[0]), HasSubstr("Image Width: 1728"));
}

// A spool folder that does not exist yet gives 0: with the error code passed in, the iterator
// starts at its end instead of throwing. Searching for "job-" at position 0 only is a prefix test,
// and each match adds 1.
int JobFolders()
{
    std::error_code error;
    int jobs = 0;
    for (const auto& entry : fs::directory_iterator(Spool().spoolFolder, error))
        jobs += entry.path().filename().string().rfind("job-", 0) == 0;
    return jobs;
}

// Earlier tests leave their finished jobs in the shared spool, so the folders are counted before
// and after rather than expected to be none.
TEST(FaxPrinter, BadDocumentsFailAndLeaveNoJob)
{
    const int jobsBefore = JobFolders();
    const std::string folder = Folder("bad");
    std::ofstream(folder + "/empty.pdf");
    std::ofstream(folder + "/junk.pdf") << "this is no PDF at all";
    std::ofstream(folder + "/junk.doc") << std::string(3000, '\x01');
    std::ofstream(folder + "/tool.exe") << "MZ";
    // Ghostscript ends well on a PDF that needs a password, and renders nothing of it.
    std::ofstream(folder + "/page.ps")
        << "%!PS\n/Helvetica findfont 40 scalefont setfont 72 700 moveto (A) show showpage\n";
    Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOwnerPassword=owner -sUserPassword=secret "
          "-dEncryptionR=3 -dKeyLength=128 -sOutputFile="
        + folder + "/locked.pdf " + folder + "/page.ps");
    ASSERT_TRUE(fs::exists(folder + "/locked.pdf"));
    struct Case {
        std::string file;
        std::string reason;
    };
    // Each file fails at a different stage, and the reason tells which. The .exe is refused by its
    // kind, while junk.pdf has an accepted extension and gets as far as Ghostscript. For
    // locked.pdf Ghostscript reports success, so the failure has to come from the lack of pages.
    // The file missing.pdf is never created. Only a part of each message is compared, so the rest
    // of its wording is free to change.
    for (const Case& c :
        { Case { "empty.pdf", "empty" }, Case { "junk.pdf", "gs failed" }, Case { "locked.pdf", "no pages" },
            Case { "tool.exe", "not a document" }, Case { "missing.pdf", "cannot be read" } }) {
        SCOPED_TRACE(c.file);
        FaxPrinterJob job;
        std::string why;
        EXPECT_FALSE(PrintToFaxPages(folder + "/" + c.file, 2, Spool(), &job, &why));
        EXPECT_THAT(why, HasSubstr(c.reason));
    }
    EXPECT_EQ(JobFolders(), jobsBefore) << "a failed job left its folder";
}

TEST(FaxPrinter, GroupFilesNameOnlyTheirOwnPages)
{
    const std::string folder = Folder("group");
    const std::string group = folder + "/group.ini";
    for (int page : { 1, 2, 4 })
        std::ofstream(folder + "/p" + std::to_string(page) + ".tif") << "x";
    // Page 2 takes a detour through the parent folder but ends up inside, so it is accepted and
    // comes back in its plain form. Page 3 lies outside the group's folder and is left out. Page 5
    // comes after the missing Page 4 and is not listed either, though its file p4.tif exists.
    ini::WriteString(group, "Page 1", "FileName", folder + "/p1.tif");
    ini::WriteString(group, "Page 2", "FileName", folder + "/../group/p2.tif");
    ini::WriteString(group, "Page 3", "FileName", "/etc/passwd");
    ini::WriteString(group, "Page 5", "FileName", folder + "/p4.tif");
    EXPECT_THAT(GroupFilePages(group), testing::ElementsAre(folder + "/p1.tif", folder + "/p2.tif"));
    // With this key on, in any mix of letter case, only the first page's file is returned,
    // although Page 2 still names an existing file.
    ini::WriteString(group, "Quillon Sendwell", "Append Image Enabled", "yES");
    EXPECT_THAT(GroupFilePages(group), testing::ElementsAre(folder + "/p1.tif"));
}

} // namespace
