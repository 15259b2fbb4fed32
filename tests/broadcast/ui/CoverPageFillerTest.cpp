/*
 * Runs the cover page filler as a user would, clicking and typing on its page, and checks what is
 * kept afterwards. The fixture saves a template with one object of each kind, points the program
 * at its own ini file and sets starting values. Run() then blocks in the modal window, so each
 * test first queues its dialog answers and registers a WhenModal callback that works the window
 * and closes it. What the window showed is copied out inside the callback, while stored values are
 * checked after Run() returns. The ini file, free texts, modified flag and answer queues are
 * shared by all tests, so SetUp and TearDown reset what a test depends on.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <tiffio.h>

#include "broadcast/CoverPageFill.h"
#include "broadcast/ui/CoverPageFiller.h"
#include "outside/coverpage/CpTemplate.h"
#include "outside/coverpage/ZelCpDocument.h"
#include "outside/coverpage/ui/CpFileDialog.h"
#include "outside/coverpage/ui/CpPageView.h"
#include "outside/coverpage/ui/CpWindow.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"

using namespace coverpage;

namespace {

// Ends any filler window a failed step left open, so a test never hangs.
void CloseLeftoverWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            // Closing the window frees the blocked test, and this failure makes sure it is still
            // reported as broken.
            ADD_FAILURE() << "a message box was left open";
            box->reject();
        }
        if (auto* window = qobject_cast<CpWindow*>(w); window && window->isVisible()) {
            ADD_FAILURE() << "the filler window was left open";
            // close() would ask whether to quit if something had been typed, and nobody would be
            // there to answer.
            window->Destroy();
        }
    }
}

// Each value is a position in the template's object list, so the order here must match the order
// of push_back in FillerTemplate. kCount comes last and equals the number of objects, 10.
enum Index { kFromName, kFromCompany, kToName, kToFax, kWhen, kFree1, kFree2, kToZip, kLabel, kPicture, kCount };

CpObject Field(int code, int y, bool multiline = false)
{
    CpObject obj;
    obj.type = CpObjectType::Field;
    obj.fieldCode = code;
    // A multiline field is three times as high as a single one, 120 against 40, which leaves room
    // for the lines the tests type.
    obj.rect = QRect(100, y, 600, multiline ? 120 : 40);
    obj.multiline = multiline;
    obj.font.pointSize = 14;
    return obj;
}

// One object of each kind the filler treats differently, at the positions of Index.
CpTemplate FillerTemplate()
{
    CpTemplate tpl;
    // The rectangles must not overlap, or a click could hit the wrong object. The field at 100 is
    // 120 high and ends at 220, before the next one at 250.
    tpl.objects.push_back(Field(1, 50));
    tpl.objects.push_back(Field(2, 100, true));
    tpl.objects.push_back(Field(5, 250));
    tpl.objects.push_back(Field(8, 300));
    tpl.objects.push_back(Field(9, 350));
    tpl.objects.push_back(Field(10, 400, true));
    tpl.objects.push_back(Field(11, 550));
    tpl.objects.push_back(Field(18, 600));
    CpObject label;
    label.type = CpObjectType::Label;
    label.rect = QRect(100, 650, 600, 40);
    label.text = QStringLiteral("Notes");
    tpl.objects.push_back(label);
    CpObject picture;
    picture.type = CpObjectType::Picture;
    picture.rect = QRect(100, 750, 200, 200);
    picture.picture = QImage(20, 20, QImage::Format_RGB32);
    // Starts out black, so that both the grey and the white replacement can be told from it by a
    // single pixel.
    picture.picture.fill(Qt::black);
    tpl.objects.push_back(picture);
    return tpl;
}

QPoint Inside(Index i)
{
    // Gives a point in page coordinates, 20 right and 15 down from the object's corner, which lies
    // inside even the 40 high fields. For kToName at (100, 250) it is (120, 265).
    return FillerTemplate().objects[size_t(i)].rect.topLeft() + QPoint(20, 15);
}

void ClickPage(CpWindow* w, QPoint page, bool twice = false)
{
    // Objects are placed in page units while mouse events need widget positions, so the view
    // converts the point with its current scale and scroll.
    const QPoint at = w->View()->FromPage(page);
    if (twice)
        QTest::mouseDClick(w->View(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(w->View(), Qt::LeftButton, {}, at);
}

void TypeInto(CpWindow* w, Index i, const QString& text)
{
    // The click chooses the field. The keys then go to the page view itself, since the fields are
    // drawn on the page and are not widgets of their own.
    ClickPage(w, Inside(i));
    QTest::keyClicks(w->View(), text);
}

void Press(CpWindow* w, const char* button)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    // This ASSERT ends only the helper. The calling lambda goes on, and if the window then stays
    // open, the guard timer closes it.
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

QString Text(CpWindow* w, Index i)
{
    // Reads the document behind the window, so typed text can be checked before it is confirmed or
    // stored.
    return w->Handle()->tpl.objects[size_t(i)].text;
}

QString ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A file that cannot be opened gives an empty string, not a failure.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool WriteWhiteTiff(const std::string& path)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    constexpr std::uint32_t kSide = 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    // With this setting 0 is black and the highest value white, so rows of 0xFF give a white
    // picture.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kSide);
    unsigned char row[kSide];
    std::fill(std::begin(row), std::end(row), 0xFF);
    bool ok = true;
    // After the first failed line nothing more is written, but the file is still closed before the
    // result is returned.
    for (std::uint32_t y = 0; y < kSide; ++y)
        ok = ok && TIFFWriteScanline(tif, row, y, 0) == 1;
    TIFFClose(tif);
    return ok;
}

class CoverPageFillerTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestTempRoot() + "/filler";
        QDir().mkpath(QString::fromStdString(folder));
        templatePath = folder + "/offer.cpg";
        ASSERT_TRUE(SaveTemplate(QString::fromStdString(templatePath), FillerTemplate(), nullptr));
        // Must come before the WriteIniString calls, which would otherwise change the ini file
        // used until now. The file is then deleted, so that no keys remain from an earlier test.
        theApp.m_szIniFile = folder + "/Sendwell.ini";
        std::remove(theApp.m_szIniFile.c_str());
        WriteIniString("CoverPage", "From Name", "Sally Sender");
        // Stored so that a test can show the filler leaves this name out, and that closing without
        // confirming doesn't overwrite it.
        WriteIniString("CoverPage", "To Name", "Last Recipient");
        // The fields live longer than one run, so leftovers are cleared first and this test's own
        // values are set after that.
        ClearCoverPageFields();
        SetFillerToFax("555-12-34");
        SetFreeText(2, "Kept from before");
        CpFileDialog::SetTestMode(true);
        CpFileDialog::TakeShown();
        MessageBox::TakeShownTexts();
        // Run() blocks the test, but timers still fire in the window's event loop. After 15
        // seconds the guard closes whatever is open. As a member it is gone with the fixture and
        // cannot fire into the next test.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &CloseLeftoverWindows);
        guard.start(15000);
    }
    void TearDown() override
    {
        // One test switches to real message boxes. Switching back here works even if that test
        // stops early.
        MessageBox::SetTestMode(true);
        ClearCoverPageFields();
    }
    // Returns only after the filler window has closed: 1 if it was confirmed, 0 if it was closed
    // or never opened.
    int Run() { return RunCoverPageFiller(nullptr, templatePath); }

    std::string folder;
    std::string templatePath;
    QTimer guard;
    QObject context; // owns the timers that drive the modal windows
};

TEST_F(CoverPageFillerTest, ShowsTheSenderFieldsTheTypedNumberTheTimeAndTheFreeTexts)
{
    std::vector<QString> shown;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        EXPECT_FALSE(w->IsEditor());
        EXPECT_NE(w->findChild<QPushButton*>(QStringLiteral("confirmButton")), nullptr);
        EXPECT_NE(w->findChild<QPushButton*>(QStringLiteral("closeButton")), nullptr);
        // The same window class also serves as the template editor, so the filler is recognised by
        // the buttons it lacks as well as those it has.
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("okButton")), nullptr);
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("saveAsButton")), nullptr);
        for (int i = 0; i < kCount; ++i)
            shown.push_back(Text(w, Index(i)));
        Press(w, "closeButton");
    });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(shown.size(), size_t(kCount));
    EXPECT_EQ(shown[kFromName], QStringLiteral("Sally Sender"));
    EXPECT_EQ(shown[kFromCompany], QString());
    EXPECT_EQ(shown[kToName], QString()) << "the last recipient's name is not shown";
    EXPECT_EQ(shown[kToFax], QStringLiteral("555-12-34"));
    // The time of the run is unknown, so only its form is checked: "3/04/2026   9:05" fits, with
    // one or two digits for the first part and the hour, and three spaces between date and time.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{1,2}/\\d\\d/\\d{4}   \\d{1,2}:\\d\\d$")).match(shown[kWhen]).hasMatch())
        << shown[kWhen].toStdString();
    EXPECT_EQ(shown[kFree1], QString());
    EXPECT_EQ(shown[kFree2], QStringLiteral("Kept from before"));
    EXPECT_EQ(shown[kLabel], QStringLiteral("Notes")) << "objects that are not fields are left alone";
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty()) << "closing untouched asks nothing";
}

TEST_F(CoverPageFillerTest, ConfirmStoresTheFieldsOnOneLineAndKeepsTheFreeTexts)
{
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        TypeInto(w, kToName, QStringLiteral("Ann Smith"));
        TypeInto(w, kFromCompany, QStringLiteral("Acme"));
        // Return starts a second line in this multiline field. An ini value has to fit on one
        // line, so confirm stores "Acme [Sales]" with a space for the break. Otherwise "[Sales]"
        // would begin a line and read as a new section.
        QTest::keyClick(w->View(), Qt::Key_Return);
        QTest::keyClicks(w->View(), QStringLiteral("[Sales]"));
        TypeInto(w, kFree1, QStringLiteral("Prices go up"));
        QTest::keyClick(w->View(), Qt::Key_Return);
        QTest::keyClicks(w->View(), QStringLiteral("on Monday"));
        TypeInto(w, kToZip, QStringLiteral("12345"));
        // Typed to show that this field is dropped: after confirming, the ini has no To Fax key
        // and the number set before the run is unchanged.
        TypeInto(w, kToFax, QStringLiteral("9"));
        // Typing has set the flag, and it must be 0 again after the run, since confirming leaves
        // no unsaved change.
        EXPECT_EQ(g_bFillerModified, 1);
        Press(w, "confirmButton");
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(g_bFillerModified, 0);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    EXPECT_EQ(ReadIniString("CoverPage", "To Name", "?"), "Ann Smith");
    EXPECT_EQ(ReadIniString("CoverPage", "From Company", "?"), "Acme [Sales]");
    EXPECT_EQ(ReadIniString("CoverPage", "From Name", "?"), "Sally Sender");
    EXPECT_EQ(ReadIniString("CoverPage", "To Zip", "?"), "12345");
    // The default comes back only when the key is missing, so this shows that nothing was written
    // under it.
    EXPECT_EQ(ReadIniString("CoverPage", "To Fax", "not stored"), "not stored");
    EXPECT_EQ(FreeText(1), "Prices go up\non Monday") << "free texts keep their lines";
    EXPECT_EQ(FreeText(2), "Kept from before");
    EXPECT_EQ(FillerToFax(), "555-12-34") << "the To Fax field is not kept";
    const QString ini = ReadFile(theApp.m_szIniFile);
    EXPECT_FALSE(ini.contains(QStringLiteral("\n[Sales]"))) << ini.toStdString();
    EXPECT_FALSE(ini.contains(QStringLiteral("on Monday"))) << "free texts stay out of the ini";
}

TEST_F(CoverPageFillerTest, ClosingAfterTypingAsksAndNoKeepsTheWindow)
{
    // Answers are used in the order they are queued: No goes to the close box, Yes to the close
    // button after it.
    MessageBox::QueueAnswer(QMessageBox::No);
    MessageBox::QueueAnswer(QMessageBox::Yes);
    bool keptOpen = false;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        TypeInto(w, kToName, QStringLiteral("x"));
        w->close(); // the title bar's close box
        // Noted right after the refused close, because by the time Run() returns the window is
        // gone in either case.
        keptOpen = w->isVisible();
        Press(w, "closeButton");
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(keptOpen);
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre(
            QStringLiteral("Do you really want to quit?"), QStringLiteral("Do you really want to quit?")));
    EXPECT_EQ(ReadIniString("CoverPage", "To Name", "?"), "Last Recipient") << "nothing is stored without confirm";
}

// Answers the next real message box with button, noting its caption and buttons.
void AnswerNextBox(QObject* context, QMessageBox::StandardButton button, QStringList& captions, QStringList& buttons)
{
    // The callback runs after this function has returned. The button is therefore copied, while
    // the two lists are references and must belong to a caller that is still running.
    WhenModal<QMessageBox>(context, [button, &captions, &buttons](QMessageBox* box) {
        captions << box->windowTitle();
        QStringList names;
        // Ampersands marking shortcut keys are removed and the names sorted, since the order of
        // the buttons depends on the platform. A question thus always gives "No/Yes".
        for (QAbstractButton* b : box->buttons())
            names << box->button(box->standardButton(b))->text().remove(QLatin1Char('&'));
        names.sort();
        buttons << names.join(QLatin1Char('/'));
        box->button(button)->click();
    });
}

TEST_F(CoverPageFillerTest, EveryBoxOfTheFillerHasTheFillersCaption)
{
    // In test mode the boxes are only recorded. Captions and buttons can be read only from real
    // ones.
    MessageBox::SetTestMode(false);
    const std::string broken = folder + "/broken.bmp";
    {
        QFile f(QString::fromStdString(broken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Begins with the two letters of a bitmap file but has no valid header after them, so the
        // file opens and the decoding fails. The block closes it, so the bytes are on disk before
        // the filler reads them.
        f.write("BM not a picture");
    }
    CpFileDialog::QueueAnswer({ QString::fromStdString(broken), 1 });
    QStringList captions, buttons;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        // Each answer is set up just before the step that opens its box, because that step blocks
        // until the box is closed. Doing them one by one also keeps the Yes for the quit question
        // away from the error box.
        AnswerNextBox(&context, QMessageBox::Ok, captions, buttons);
        ClickPage(w, Inside(kPicture), true);
        TypeInto(w, kToName, QStringLiteral("x"));
        AnswerNextBox(&context, QMessageBox::Yes, captions, buttons);
        Press(w, "closeButton");
    });
    EXPECT_EQ(Run(), 0);
    // A missing template brings up an error box and no filler window, so only the box needs an
    // answer.
    AnswerNextBox(&context, QMessageBox::Ok, captions, buttons);
    EXPECT_EQ(RunCoverPageFiller(nullptr, folder + "/missing.cpg"), 0);
    EXPECT_THAT(captions, testing::Each(QStringLiteral("CoverPage Filler")));
    EXPECT_THAT(buttons, testing::ElementsAre(QStringLiteral("OK"), QStringLiteral("No/Yes"), QStringLiteral("OK")));
}

TEST_F(CoverPageFillerTest, DoubleClickExchangesPicturesFromABitmapOrATiff)
{
    const std::string bmp = folder + "/grey.bmp";
    QImage grey(10, 10, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(grey.save(QString::fromStdString(bmp), "BMP"));
    const std::string tif = folder + "/white.tif";
    ASSERT_TRUE(WriteWhiteTiff(tif));
    const std::string broken = folder + "/broken.bmp";
    {
        QFile f(QString::fromStdString(broken));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM not a picture");
    }
    // The four answers match the four double clicks on the picture, in order. The number is the
    // chosen filter counted from 1, so 1 is the bitmap and 2 the Tiff.
    CpFileDialog::QueueAnswer({ QString::fromStdString(bmp), 1 });
    CpFileDialog::QueueAnswer({ QString::fromStdString(tif), 2 });
    CpFileDialog::QueueAnswer({ QString::fromStdString(broken), 1 });
    CpFileDialog::QueueAnswer({}); // cancelled
    // OK answers the box about the broken picture, Yes the question on closing.
    MessageBox::QueueAnswer(QMessageBox::Ok);
    MessageBox::QueueAnswer(QMessageBox::Yes);
    int dialogsAfterText = -1;
    QRgb afterBitmap = 0, afterTiff = 0, afterBroken = 0, afterCancel = 0;
    int modifiedBefore = -1;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        // One pixel is enough to tell the pictures apart, as each has a single colour: black at
        // first, then grey 128, then white 255.
        const auto pixel = [w] { return w->Handle()->tpl.objects[kPicture].picture.pixel(1, 1); };
        // Double clicks on a label and a text field come first. If either opened a file dialog, it
        // would be counted here and would use up an answer meant for the picture.
        ClickPage(w, Inside(kLabel), true);
        ClickPage(w, Inside(kToName), true);
        // Taking the list also empties it, so the four dialogs counted at the end are those for
        // the picture alone.
        dialogsAfterText = int(CpFileDialog::TakeShown().size());
        modifiedBefore = g_bFillerModified;
        ClickPage(w, Inside(kPicture), true);
        afterBitmap = pixel();
        ClickPage(w, Inside(kPicture), true);
        afterTiff = pixel();
        ClickPage(w, Inside(kPicture), true);
        // White from the Tiff must still be there after the failed load, and again after the
        // cancelled dialog.
        afterBroken = pixel();
        ClickPage(w, Inside(kPicture), true);
        afterCancel = pixel();
        Press(w, "closeButton");
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(dialogsAfterText, 0) << "double clicks on text open no dialog";
    EXPECT_EQ(modifiedBefore, 0);
    EXPECT_EQ(afterBitmap, qRgb(128, 128, 128));
    EXPECT_EQ(afterTiff, qRgb(255, 255, 255));
    EXPECT_EQ(afterBroken, qRgb(255, 255, 255)) << "a picture that does not load changes nothing";
    EXPECT_EQ(afterCancel, qRgb(255, 255, 255));
    const QList<CpFileDialog::Options> shown = CpFileDialog::TakeShown();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].title, QStringLiteral("Exchange Bitmap"));
    EXPECT_THAT(shown[0].filters,
        testing::ElementsAre(QStringLiteral("Windows Bitmap  (*.bmp)"), QStringLiteral("Tiff  (*.tif)")));
    EXPECT_EQ(shown[0].filterIndex, 1);
    EXPECT_EQ(shown[0].defaultSuffix, QStringLiteral("bmp"));
    EXPECT_TRUE(shown[0].mustExist);
    const QStringList texts = MessageBox::TakeShownTexts();
    ASSERT_EQ(texts.size(), 2);
    // Only the start is compared, up to the path, since the reason for the failure may follow.
    EXPECT_TRUE(
        texts[0].startsWith(QStringLiteral("The picture cannot be loaded:\n") + QString::fromStdString(broken)));
    EXPECT_EQ(texts[1], QStringLiteral("Do you really want to quit?")) << "an exchanged picture is a change";
}

TEST_F(CoverPageFillerTest, TemplateThatCannotBeOpenedIsSaidAndNotConfirmed)
{
    {
        QFile f(QString::fromStdString(templatePath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only the first 100 bytes are kept, so the file exists and starts like a template but
        // breaks off before it is complete.
        f.write(SerializeTemplate(FillerTemplate()).left(100));
    }
    // Stands for a confirm left over from an earlier run. A run that fails to open its template
    // must still report 0.
    g_bFillerConfirmed = 1;
    EXPECT_EQ(Run(), 0);
    const QStringList texts = MessageBox::TakeShownTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Cannot open the cover page ")));
    EXPECT_EQ(ZelCpQueryClose(), 0);
}

TEST_F(CoverPageFillerTest, ASecondRunStartsUnchangedAndShowsTheConfirmedFreeText)
{
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        TypeInto(w, kFree1, QStringLiteral("Hello"));
        Press(w, "confirmButton");
    });
    // The second part needs a confirmed free text, so the test stops here if the first run was not
    // confirmed.
    ASSERT_EQ(Run(), 1);
    QString shownFree1;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        shownFree1 = Text(w, kFree1);
        // Filling in the kept text on opening must not count as a change, or closing untouched
        // would ask whether to quit.
        EXPECT_EQ(g_bFillerModified, 0);
        Press(w, "closeButton");
    });
    EXPECT_EQ(Run(), 0) << "a run closed without confirming reports 0 even after a confirmed one";
    EXPECT_EQ(shownFree1, QStringLiteral("Hello"));
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

} // namespace
