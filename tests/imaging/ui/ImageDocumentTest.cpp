/*
 * Opens, pages, prints, pastes, closes and converts image documents through the real CImgDoc and
 * CImgView objects, then checks their fields, the written files and the texts shown. Most tests
 * run on a fixture that sets up theApp, the ini file and the save handler, because these are
 * global and outlive a single test. A message box gets its answer from a queue filled before the
 * call that raises it, and TakeShownTexts afterwards returns the collected texts and empties the
 * list. Dialogs that run their own event loop are answered by a timer or driver that must exist
 * before the blocking call.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

#include "imaging/ui/CDlgTextConversion.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/CImgView.h"
#include "imaging/ui/ImageDocuments.h"
#include "imaging/ui/ToolCursors.h"
#include "outside/imaging/BmpFormat.h"
#include "outside/imaging/CalsFormat.h"
#include "outside/imaging/ClipboardFile.h"
#include "outside/imaging/JpegFormat.h"
#include "outside/imaging/PcxFormat.h"
#include "outside/imaging/PngFormat.h"
#include "outside/imaging/TgaFormat.h"
#include "outside/imaging/TiffFormat.h"
#include "outside/imaging/WmfFormat.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/CDlgWarning.h"
#include "shell/ui/MessageBox.h"
#include "tests/imaging/ui/ImageFixtures.h"
#include "tests/imaging/ui/ImageTestHost.h"
#include "tests/imaging/ui/ModalDriver.h"

namespace {

// GoogleTest builds a new object for each test. The host is a member, so it exists before SetUp
// runs and is destroyed only after TearDown.
class ImageDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_szIniFile = fixtures::TestPath("Sendwell.ini");
        // A box ticked in one test stores 0 in the ini file, which would silence the warnings
        // another test waits for. Without the file the settings start from their defaults.
        QFile::remove(QString::fromStdString(theApp.m_szIniFile));
        // These modes live in theApp and keep the value the previous test left. The grey drag
        // test, for one, switches the annotation mode off and does not put it back.
        theApp.m_bZoomMode = theApp.m_bMagnifyGlass = theApp.m_bCutMode = false;
        theApp.m_bAnnotationMode = true;
        // Texts left by an earlier test would otherwise be counted in the first check of this one.
        MessageBox::TakeShownTexts();
        RefuseSaving();
    }
    void TearDown() override
    {
        // A test may have installed a handler that captures its own local variables by reference.
        // Those are gone by now, so the handler has to be replaced before the host is destroyed
        // and any document left open asks to be saved.
        RefuseSaving();
        MessageBox::TakeShownTexts();
    }
    // Saving is tested on its own: here the windows left changed close without the dialogs.
    static void RefuseSaving()
    {
        // False means that nothing was saved. The handler ignores both the document and the
        // save-as flag, so it serves any window.
        CImgDoc::SetSaveHandler([](CImgDoc&, bool) { return false; });
    }

    std::string WriteBmp(const std::string& name, const imaging::PageImage& page)
    {
        const std::string path = fixtures::TestPath(name);
        // This has to be EXPECT, since ASSERT returns without a value and does not compile in a
        // function that returns a string. The path is returned even when writing failed, and the
        // test goes on with it.
        EXPECT_TRUE(imaging::SaveBmp(path, page));
        return path;
    }

    ImageTestHost host;
};

TEST_F(ImageDocumentTest, FaxWarningsAppearUntilTheBoxIsTicked)
{
    // 1700 pixels at 200 x 200 dpi trips the width check alone, so the list below holds exactly
    // one caption.
    const std::string narrow = WriteBmp("narrow.bmp", fixtures::NumberedBilevelPage(1700, 200, 0, 200, 200));
    ASSERT_NE(OpenImageDocument(narrow), nullptr);
    EXPECT_EQ(host.warnings, QStringList { "Incorrect Width Detected" });

    host.warnings.clear();
    host.tickWarnings = true;
    ASSERT_NE(OpenImageDocument(narrow), nullptr);
    // The tick counts from the next opening on: this opening still shows the warning, and only the
    // third one is silent.
    EXPECT_EQ(host.warnings, QStringList { "Incorrect Width Detected" });
    // The default passed here is 1, so a key that was never written fails the check as well.
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Check_Size", 1), 0);

    host.warnings.clear();
    ASSERT_NE(OpenImageDocument(narrow), nullptr);
    EXPECT_TRUE(host.warnings.isEmpty());

    // With the width check off only the resolution can still be wrong.
    const std::string coarse = WriteBmp("coarse.bmp", fixtures::NumberedBilevelPage(1700, 200, 0, 100, 100));
    ASSERT_NE(OpenImageDocument(coarse), nullptr);
    EXPECT_EQ(host.warnings, QStringList { "Incorrect Resolution Detected" });

    // A 24-bit page 1700 wide at 200 x 200 dpi passes both checks.
    WriteIniInt("Methods_Settings", "Check_Size", 1);
    // Both checks are on again, so the empty list below proves that the colour page passes them
    // and not that a box ticked earlier keeps the warnings quiet. tickWarnings is still set at
    // this point.
    WriteIniInt("Methods_Settings", "Check_DPI", 1);
    host.warnings.clear();
    imaging::PageImage colour = imaging::PageImage::Create(1700, 100, 24);
    colour.SetDpi(200, 200);
    ASSERT_NE(OpenImageDocument(WriteBmp("colour.bmp", colour)), nullptr);
    EXPECT_TRUE(host.warnings.isEmpty());
}

// The main frame's own form of the warning: the settings-bound dialog, answered by the test
// (box ticked or not, then OK) and failing the test when it never appears.
class WarningDialogHost : public ImageTestHost {
public:
    // exec() blocks until the dialog closes, so the answer has to come from inside its event loop.
    // The driver polls every 10 ms for an active CDlgWarning, records its caption and text, sets
    // the box and accepts it. The base host's list of captions is filled too, so tests read
    // warnings the same way with either host.
    void ShowSettingWarning(const char* section, const char* key, const QString& caption, const QString& text) override
    {
        bool seen = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CDlgWarning*>(QApplication::activeModalWidget());
            // Ticks that come before the dialog is up find nothing and wait for the next one.
            // After the first answer seen stops further ticks, which would record the same warning
            // twice.
            if (!dialog || seen)
                return;
            seen = true;
            warnings << dialog->windowTitle();
            // The widgets are found by object name, so renaming them in the dialog means changing
            // the names here too.
            texts << dialog->findChild<QLabel*>("messageLabel")->text();
            dialog->findChild<QCheckBox*>("doNotShowCheckBox")->setChecked(tickWarnings);
            dialog->accept();
        });
        driver.start(10);
        // If the driver never recognises the dialog, this closes whatever modal window is active
        // after 10 seconds. exec() then returns and the check on seen reports the failure instead
        // of the run hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        guard.start(10000);
        CDlgWarning warning(section, key, theApp.m_szIniFile, caption, &window);
        warning.SetMessageText(text);
        warning.exec();
        EXPECT_TRUE(seen) << caption.toStdString();
    }
    QStringList texts;
};

// This is a plain TEST because it needs WarningDialogHost in place of the fixture's host. It
// therefore chooses and removes its ini file itself, and does so before the host is created.
TEST(ImageDocumentWarningTest, FaxChecksShowTheWarningDialogUntilItIsTicked)
{
    theApp.m_szIniFile = fixtures::TestPath("Warnings.ini");
    QFile::remove(QString::fromStdString(theApp.m_szIniFile));
    WarningDialogHost host;
    const std::string path = fixtures::TestPath("warn.bmp");
    // 1700 wide at 100 x 100 dpi fails both checks, and the comparison below also fixes their
    // order: width first, then resolution.
    ASSERT_TRUE(imaging::SaveBmp(path, fixtures::NumberedBilevelPage(1700, 100, 0, 100, 100)));

    ASSERT_NE(OpenImageDocument(path), nullptr);
    EXPECT_EQ(host.warnings, (QStringList { "Incorrect Width Detected", "Incorrect Resolution Detected" }));
    ASSERT_EQ(host.texts.size(), 2);
    EXPECT_TRUE(host.texts[0].startsWith("The selected file is using an incorrect fax width."));
    EXPECT_TRUE(host.texts[1].startsWith("The selected file is using an incorrect fax resolution."));
    // The default of -1 tells a stored 1 from a missing key: after OK without a tick the setting
    // must be in the file and still be on.
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Check_Size", -1), 1);

    host.warnings.clear();
    host.tickWarnings = true;
    ASSERT_NE(OpenImageDocument(path), nullptr);
    EXPECT_EQ(host.warnings.size(), 2);
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Check_Size", -1), 0);
    EXPECT_EQ(ReadIniInt("Methods_Settings", "Check_DPI", -1), 0);

    host.warnings.clear();
    ASSERT_NE(OpenImageDocument(path), nullptr);
    EXPECT_TRUE(host.warnings.isEmpty());
}

TEST_F(ImageDocumentTest, EveryReadableFormatOpens)
{
    const imaging::PageImage bilevel = fixtures::NumberedBilevelPage(1728, 120, 1, 204, 196);
    const imaging::PageImage grey = fixtures::GreyPage(1700, 90);
    // One row per format: the writer makes the file, and the document must then report this type
    // number and page count. The writers capture the two pages by reference, so the table must not
    // outlive them.
    struct Case {
        const char* name;
        int fileType;
        int pages;
        std::function<bool(const std::string&)> write;
    };
    const Case cases[] = {
        { "a.bmp", 1, 1, [&](const std::string& p) { return imaging::SaveBmp(p, bilevel); } },
        { "a.dcx", 2, 2,
            [&](const std::string& p) {
                // The container is created empty and gets the same page twice, which is why this
                // row expects 2 pages.
                return imaging::CreateDcx(p) && imaging::AppendDcxPage(p, bilevel)
                    && imaging::AppendDcxPage(p, bilevel);
            } },
        { "a.pcx", 3, 1, [&](const std::string& p) { return imaging::SavePcx(p, grey); } },
        { "a.tga", 4, 1, [&](const std::string& p) { return imaging::SaveTga(p, grey, true); } },
        { "a.tif", 5, 1,
            [&](const std::string& p) {
                return imaging::TiffAppendPage(p, bilevel, imaging::TiffCompression::Group3);
            } },
        { "a.wmf", 6, 1, [&](const std::string& p) { return imaging::SaveMetafile(p, grey); } },
        { "a.clp", 7, 1, [&](const std::string& p) { return imaging::SaveClipboardFile(p, grey); } },
        { "a.cal", 8, 1, [&](const std::string& p) { return imaging::SaveCals(p, bilevel); } },
        { "a.jpg", 9, 1, [&](const std::string& p) { return imaging::SaveJpeg(p, grey, 75); } },
        { "a.png", 10, 1, [&](const std::string& p) { return imaging::SavePng(p, grey); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixtures::TestPath(c.name);
        ASSERT_TRUE(c.write(path));
        CImgDoc* doc = OpenImageDocument(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_nFileType, c.fileType);
        EXPECT_EQ(doc->m_nPages, c.pages);
        // Types 1, 2, 5 and 8 are written from the bilevel page of 1728 pixels, the others from
        // the grey page of 1700. A new row written from the bilevel page has to be added to this
        // condition.
        const int width = c.fileType == 1 || c.fileType == 2 || c.fileType == 5 || c.fileType == 8 ? 1728 : 1700;
        EXPECT_EQ(doc->m_nWidth, width);
        EXPECT_TRUE(doc->GetImgView()->HasImage());
        EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    }
}

TEST_F(ImageDocumentTest, PrintingAllPagesKeepsTheShownPageAndItsChanges)
{
    // Three pages, so printing them all has to go beyond the one on show and come back to it.
    const std::string path = fixtures::WriteGroup4Tiff("print.tif", 3);
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    doc->OnNextPage();
    ASSERT_EQ(doc->m_nCurPage, 1);
    // An unsaved change on the page shown.
    doc->m_hDIB.SetPixelIndex(1000, 1000, 0);
    // The pixel is written straight into the page image, past the document, so the modified flag
    // is set by hand.
    doc->SetModifiedFlag(true);

    const std::string pdf = fixtures::TestPath("all.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    ASSERT_TRUE(doc->PrintPages(printer, true));
    EXPECT_EQ(fixtures::PdfPageCount(pdf), 3);
    EXPECT_EQ(doc->m_nCurPage, 1);
    // The changed pixel exists only in memory. Reading the page again from the file after printing
    // would lose it.
    EXPECT_EQ(doc->m_hDIB.PixelIndex(1000, 1000), 0);
    EXPECT_EQ(doc->m_hDIB.PixelIndex(5, 15), 0);
    EXPECT_TRUE(doc->IsModified());
    // The title counts from one and m_nCurPage from zero, so index 1 reads as 2 of 3.
    EXPECT_TRUE(doc->Title().contains(": 2 of 3"));

    const std::string one = fixtures::TestPath("one.pdf");
    printer.setOutputFileName(QString::fromStdString(one));
    // With false only the page on show is printed. The printer is reused, but with a new file
    // name, so the first PDF cannot be counted again.
    ASSERT_TRUE(doc->PrintPages(printer, false));
    EXPECT_EQ(fixtures::PdfPageCount(one), 1);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

TEST_F(ImageDocumentTest, PrintCommandAsksThePrintDialogFirst)
{
    CImgDoc* doc = OpenImageDocument(fixtures::WriteGroup4Tiff("dialog.tif", 3));
    ASSERT_NE(doc, nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The command prints to this PDF printer, so the result can be counted in a file.
    host.printer = &printer;
    struct Case {
        QPrinter::PrintRange range;
        bool accept;
        int pages; // -1: nothing printed
    };
    const Case cases[]
        = { { QPrinter::AllPages, true, 3 }, { QPrinter::CurrentPage, true, 1 }, { QPrinter::AllPages, false, -1 } };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case gets its own file. The cancelled one would otherwise find the PDF of the case
        // before and count its pages. The number rises only here, after the trace has taken it, so
        // trace 2 belongs to dialog2.pdf.
        const std::string pdf = fixtures::TestPath("dialog" + std::to_string(n++) + ".pdf");
        printer.setOutputFileName(QString::fromStdString(pdf));
        // The range is set before the dialog opens and the test accepts the dialog unchanged, so
        // this is the range that decides between 3 pages and 1.
        printer.setPrintRange(c.range);
        bool seen = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                seen = true;
                c.accept ? dialog->accept() : dialog->reject();
            }
        });
        driver.start(20);
        QTimer guard; // never hang: the check on `seen` fails instead
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        guard.start(10000);
        // Blocks while the print dialog is open; both timers are already running and fire inside
        // it.
        doc->OnFilePrint();
        driver.stop();
        EXPECT_TRUE(seen);
        EXPECT_EQ(fixtures::PdfPageCount(pdf), c.pages);
    }
    // The printer is a local variable and the host outlives it, so the pointer must not stay
    // behind.
    host.printer = nullptr;
}

TEST_F(ImageDocumentTest, UnreadableFilesOpenNoDocument)
{
    const std::string junk = fixtures::TestPath("junk.xyz");
    {
        // The inner block destroys the QFile, which flushes and closes it before the document code
        // reads the file.
        QFile file(QString::fromStdString(junk));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, '\x01'));
    }
    EXPECT_EQ(OpenImageDocument(junk), nullptr);
    // value(0) yields an empty string when no text was shown, so the comparison fails instead of
    // stopping the program on a bad index.
    EXPECT_EQ(MessageBox::TakeShownTexts().value(0), "Loading image has failed!");
    // While a file is being dropped the same failure is told differently: the text names the file.
    host.dropping = true;
    EXPECT_EQ(OpenImageDocument(junk), nullptr);
    EXPECT_EQ(MessageBox::TakeShownTexts().value(0),
        QString::fromStdString("Cannot determine the file format of '" + junk + "'."));
    host.dropping = false;

    // A bitmap header that claims 60000 x 60000 pixels of 24 bits is refused before any memory
    // is taken, with the layer's own reason after the general message.
    const std::string huge = fixtures::TestPath("huge.bmp");
    {
        // 14 bytes of file header and 40 of info header, with no pixel data behind them. A row
        // would take 60000 * 3 = 180000 bytes and the whole picture 10,800,000,000, more than 32
        // bits can hold.
        QByteArray header(54, '\0');
        header[0] = 'B';
        header[1] = 'M';
        qToLittleEndian<quint32>(54, header.data() + 10);
        qToLittleEndian<quint32>(40, header.data() + 14);
        qToLittleEndian<qint32>(60000, header.data() + 18);
        qToLittleEndian<qint32>(60000, header.data() + 22);
        qToLittleEndian<quint16>(1, header.data() + 26);
        qToLittleEndian<quint16>(24, header.data() + 28);
        QFile file(QString::fromStdString(huge));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
    }
    EXPECT_EQ(OpenImageDocument(huge), nullptr);
    const QStringList hugeTexts = MessageBox::TakeShownTexts();
    ASSERT_EQ(hugeTexts.size(), 2);
    EXPECT_EQ(hugeTexts[0], "Loading image has failed!");
    // Only the presence of the second text is checked, so the layer may word its reason freely.
    EXPECT_FALSE(hugeTexts[1].isEmpty());
    // A failed opening leaves no trace: no document is registered and no path enters the recent
    // list.
    EXPECT_TRUE(OpenImageDocuments().empty());
    EXPECT_TRUE(host.recent.empty());
}

TEST_F(ImageDocumentTest, BrokenPageLeavesTheDocumentUsable)
{
    const std::string path = fixtures::WriteGroup4Tiff("broken.tif", 5);
    // The page number counts from zero: indexes 0 and 1 still load, and the step to index 2 fails.
    fixtures::BreakTiffPage(path, 2);
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    doc->OnNextPage();
    ASSERT_EQ(doc->m_nCurPage, 1);
    // Empties the list so that the first text below must come from the step to the broken page.
    MessageBox::TakeShownTexts();
    doc->OnNextPage();
    const QStringList shown = MessageBox::TakeShownTexts();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), "Loading image has failed!");
    EXPECT_FALSE(doc->HasPage());
    EXPECT_FALSE(doc->GetImgView()->HasImage());
    // Commands that need a page do nothing; going back works.
    doc->GetImgView()->OnZoomIn();
    doc->OnEditCopy();
    doc->OnPrevPage();
    EXPECT_TRUE(doc->HasPage());
    // The failed step did not advance the index. It stayed at 1, so one step back lands on 0 and
    // not on 1.
    EXPECT_EQ(doc->m_nCurPage, 0);
    EXPECT_EQ(doc->m_hDIB.PixelIndex(5, 5), 0);
}

TEST_F(ImageDocumentTest, ClosingAsksAndAFailedSaveKeepsTheWindow)
{
    const std::string path = WriteBmp("close.bmp", fixtures::GreyPage(200, 100));
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);

    // The answer is queued first because the question is asked and answered inside close().
    MessageBox::QueueAnswer(QMessageBox::Cancel);
    doc->Frame()->close();
    QApplication::processEvents();
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { QString::fromStdString("Save changes to " + path) });
    ASSERT_EQ(OpenImageDocuments().size(), 1u);

    int saves = 0;
    // Returning false plays a save that failed. The window must then stay open and the document
    // stay modified, although the user answered Yes. saveAs is false because the document already
    // has a file of its own.
    CImgDoc::SetSaveHandler([&](CImgDoc&, bool saveAs) {
        ++saves;
        EXPECT_FALSE(saveAs);
        return false;
    });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    doc->Frame()->close();
    QApplication::processEvents();
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(OpenImageDocuments().size(), 1u);
    EXPECT_TRUE(doc->IsModified());

    // Ctrl+F4 asks as well; No discards the changes and closes.
    MessageBox::TakeShownTexts();
    MessageBox::QueueAnswer(QMessageBox::Cancel);
    doc->OnCloseImmediately();
    // This path words its question differently from closing the frame, so each text is checked
    // separately.
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        QStringList { QString::fromStdString("The [" + path + "] image has changed.\nDo you want to save changes?") });
    ASSERT_EQ(OpenImageDocuments().size(), 1u);
    MessageBox::QueueAnswer(QMessageBox::No);
    doc->OnCloseImmediately();
    QApplication::processEvents();
    EXPECT_TRUE(OpenImageDocuments().empty());
}

TEST_F(ImageDocumentTest, NewImagesSaveAsAndTemporaryPartsAsk)
{
    // A scanned image has no file yet: it starts out modified and under a placeholder name, so
    // saving it has to ask for a path.
    CImgDoc* doc = NewScannedImageDocument(fixtures::GreyPage(300, 200));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_szPath, "UNTITLED");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->m_bNewImage);
    bool askedSaveAs = false;
    CImgDoc::SetSaveHandler([&](CImgDoc&, bool saveAs) {
        askedSaveAs = saveAs;
        return true;
    });
    MessageBox::QueueAnswer(QMessageBox::Yes);
    EXPECT_TRUE(doc->SaveModified());
    // The flag starts as false, so this also proves that the handler was called at all.
    EXPECT_TRUE(askedSaveAs);

    const std::string part = WriteBmp("~1.bmp", fixtures::GreyPage(30, 20));
    CImgDoc* temp = OpenImageDocument(part);
    ASSERT_NE(temp, nullptr);
    // The mark is set by hand after opening. The document is not modified, so the question about
    // the temp file is the only one expected, and the answer No deletes the file.
    temp->m_bTempFile = true;
    MessageBox::TakeShownTexts();
    MessageBox::QueueAnswer(QMessageBox::No);
    temp->OnCloseDocument();
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Do you want to keep the temp file?" });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(part)));
}

TEST_F(ImageDocumentTest, PasteOpensUntitledDocumentsOfTheClipboard)
{
    // The clipboard is shared and may hold an image from an earlier step, so the empty case has to
    // be set up explicitly.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(CImgDoc::CanPaste());
    EXPECT_EQ(OpenPastedImageDocument(), nullptr);

    CImgDoc* source = NewScannedImageDocument(fixtures::GreyPage(64, 32));
    ASSERT_NE(source, nullptr);
    source->OnEditCopy();
    ASSERT_TRUE(CImgDoc::CanPaste());
    // The counter is global, so it is set to a known value. The name takes the number before it is
    // raised: 4 gives Untitled4 and leaves 5 for the next paste.
    theApp.m_nUntitledCount = 4;
    source->OnEditPaste();
    CImgDoc* pasted = ActiveImageDocument();
    ASSERT_NE(pasted, nullptr);
    // Pasting must open a document of its own and leave the source as it was. The new one is
    // reached as the active document.
    ASSERT_NE(pasted, source);
    EXPECT_EQ(pasted->m_szPath, "Untitled4");
    EXPECT_EQ(theApp.m_nUntitledCount, 5);
    EXPECT_TRUE(pasted->m_bNewImage);
    ASSERT_TRUE(pasted->HasPage());
    EXPECT_EQ(pasted->m_hDIB.Width(), 64);
    EXPECT_EQ(pasted->m_hDIB.PixelColor(10, 3), source->m_hDIB.PixelColor(10, 3));
}

TEST_F(ImageDocumentTest, RenderedTextKeepsEveryPageForTheBroadcast)
{
    const std::string path = fixtures::TestPath("letter.txt");
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Two form feeds separate three pages, which gives the page count checked below.
        file.write("Dear customer,\fthree pages\ffollow.\n");
    }
    // Must exist before the file is opened, because the conversion dialog appears during that call
    // and waits for an answer.
    ModalDriver<CDlgTextConversion> driver([](CDlgTextConversion& dialog) { dialog.accept(); });
    CImgDoc* doc = OpenImageDocument(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nFileType, 11);
    ASSERT_EQ(doc->m_nPages, 3);
    doc->OnNextPage();
    doc->m_hDIB.SetPixelIndex(100, 500, 0);
    doc->OnNextPage(); // pages of a text document stay in memory with their changes
    doc->OnPrevPage();
    EXPECT_EQ(doc->m_hDIB.PixelIndex(100, 500), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const imaging::PageImage page = doc->CopyOfPage(i);
        ASSERT_FALSE(page.IsNull());
        // Only the middle page was changed, so the pixel is 0 there and 1 on both others. The loop
        // also copies pages that are not on show, which proves that changes are kept per page.
        EXPECT_EQ(page.PixelIndex(100, 500), i == 1 ? 0 : 1);
    }
}

TEST_F(ImageDocumentTest, ResolutionCopiesBetweenPages)
{
    imaging::PageImage from = fixtures::GreyPage(10, 10);
    from.SetDpi(204, 98);
    // Size and depth differ from the source on purpose: only the resolution is to be carried over.
    imaging::PageImage to = imaging::PageImage::Create(5, 5, 1);
    ASSERT_TRUE(CopyDibResolution(to, from));
    // Pixels per metre are dpi / 0.0254: 204 gives 8031.5 and 98 gives 3858.3, stored here as 8031
    // and 3858. The two axes differ, so swapping them would be noticed.
    EXPECT_EQ(to.XPixelsPerMeter(), 8031);
    EXPECT_EQ(to.YPixelsPerMeter(), 3858);
    imaging::PageImage none;
    // A null image on either side makes the copy report failure.
    EXPECT_FALSE(CopyDibResolution(none, from));
    EXPECT_FALSE(CopyDibResolution(to, none));
}

// The palette check depends on integer division: -28 * 856 = -23968, and divided by 256 this is
// -93.6, cut towards zero to -93, so 128 - 93 = 35. Rounding would give 34.
TEST_F(ImageDocumentTest, GreyDragAdjustsThePaletteAndMarksTheChange)
{
    CImgDoc* doc = OpenImageDocument(WriteBmp("grey.bmp", fixtures::GreyPage(400, 300)));
    ASSERT_NE(doc, nullptr);
    CImgView* view = doc->GetImgView();
    view->m_bGreyDrag = true;
    theApp.m_bAnnotationMode = false; // the mouse belongs to no tool
    QWidget* port = view->viewport();
    // Sends the event straight to the viewport and returns when it has been handled, so the result
    // can be checked at once and no real pointer is needed. button is the one that changed, held
    // those still down: a move has no changed button and a release no held one.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), port->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(350, 100), Qt::LeftButton, Qt::LeftButton);
    // Cursors made from a pixmap share one shape value, so the pictures themselves are compared.
    EXPECT_EQ(port->cursor().pixmap().toImage(), GreyDragCursor().pixmap().toImage());
    // The height stays at 100, so the drag is purely horizontal. 300 pixels stand against the
    // contrast of 600 used below, two steps per pixel.
    send(QEvent::MouseMove, QPoint(50, 100), Qt::NoButton, Qt::LeftButton); // 300 to the left
    send(QEvent::MouseButtonRelease, QPoint(50, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(port->cursor().shape(), Qt::ArrowCursor);
    // Contrast 600: grey 100 moves to (100 - 128) * 856 / 256 + 128 = 35.
    EXPECT_EQ(imaging::GreyOf(doc->m_hDIB.Palette()[100]), 35);
    EXPECT_TRUE(doc->IsModified());
}

} // namespace
