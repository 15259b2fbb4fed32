/*
 * Drives the cover page editor's main window, template editor and filler with synthetic mouse and
 * keyboard input, then checks windows, messages and files. The fixture starts the program afresh
 * for each test. A typical test saves a template, queues the answer of the file dialog, hands
 * WhenModal the steps for the coming window and only then runs the command. That order is needed
 * because the command returns only when the window has closed, so the steps run inside it and
 * leave their findings in local variables for the checks that follow.
 */
#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <tiffio.h>

#include "cover_page_editor/ui/CAboutDlg.h"
#include "cover_page_editor/ui/CMainFrame.h"
#include "cover_page_editor/ui/CTitlorApp.h"
#include "cover_page_editor/ui/FillerHook.h"
#include "outside/coverpage/CpRender.h"
#include "outside/coverpage/CpTemplate.h"
#include "outside/coverpage/ZelCpDocument.h"
#include "outside/coverpage/ui/CpFileDialog.h"
#include "outside/coverpage/ui/CpPageView.h"
#include "outside/coverpage/ui/CpWindow.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetTest.h"
#include "tests/support/WindowTexts.h"

using namespace coverpage;

namespace {

// Ends any cover-page window a failed step left open, so a test never hangs.
void CloseLeftoverWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CpWindow*>(w); window && window->isVisible()) {
            // The failure is recorded without leaving the function, so the window is still
            // destroyed and the remaining ones are looked at too.
            ADD_FAILURE() << "a cover-page window was left open";
            // Destroy is used because an ordinary close may ask about unsaved changes and could be
            // cancelled, which would leave the test hanging.
            window->Destroy();
        }
}

// Returns the path of a folder under the test root, creating it if needed, without a closing
// slash. Asking again for an existing folder is fine, so one test can name it twice.
QString TempFolder(const QString& name)
{
    const QString path = QString::fromStdString(TestTempRoot()) + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

// The tests rely on the order of these objects: 0 is the field, 1 the label and 2 the picture.
// Code 5 is the one the editor lists as "To Name".
CpTemplate NameTemplate()
{
    CpTemplate tpl;
    CpObject field;
    field.type = CpObjectType::Field;
    field.fieldCode = 5;
    // The rectangle is given as left, top, width and height, so the field covers 100 to 699 across
    // and 100 to 159 down. A click at (120, 120) therefore hits it, just as (120, 320) hits the
    // label and (150, 550) the picture.
    field.rect = QRect(100, 100, 600, 60);
    field.font.pointSize = 16;
    tpl.objects.push_back(field);
    CpObject label;
    label.type = CpObjectType::Label;
    label.rect = QRect(100, 300, 600, 60);
    label.text = QStringLiteral("Notes");
    tpl.objects.push_back(label);
    CpObject picture;
    picture.type = CpObjectType::Picture;
    picture.rect = QRect(100, 500, 200, 200);
    picture.picture = QImage(20, 20, QImage::Format_RGB32);
    // A new QImage holds undefined pixels. Filling it gives the picture exchange test a known
    // colour to compare with.
    picture.picture.fill(Qt::black);
    tpl.objects.push_back(picture);
    return tpl;
}

// Takes the point in page coordinates and lets the view convert it, so the tests do not depend on
// how large the page is drawn.
void ClickPage(CpWindow* w, QPoint page, bool twice = false)
{
    const QPoint at = w->View()->FromPage(page);
    if (twice)
        QTest::mouseDClick(w->View(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(w->View(), Qt::LeftButton, {}, at);
}

// Moves the mouse in two steps, by way of the middle, so that the view sees a movement under the
// held button before the release. From (100, 120) to (500, 170) the first stop is (300, 145).
void DragPage(CpWindow* w, QPoint from, QPoint to)
{
    CpPageView* view = w->View();
    QTest::mousePress(view, Qt::LeftButton, {}, view->FromPage(from));
    QTest::mouseMove(view, view->FromPage((from + to) / 2));
    QTest::mouseMove(view, view->FromPage(to));
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->FromPage(to));
}

// A missing button is reported by name, and the assertion leaves the function before the null
// pointer would be clicked.
void Press(CpWindow* w, const char* button)
{
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Gives each test a running program of its own, with file dialogs answered from a queue and no
// dialogs or messages noted from earlier tests.
struct TitlorTest : testing::Test {
    void SetUp() override
    {
        CpFileDialog::SetTestMode(true);
        CpFileDialog::TakeShown();
        MessageBox::TakeShownTexts();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test works
        // on a program that did not start.
        ASSERT_TRUE(app.InitInstance());
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &CloseLeftoverWindows);
        // The timer fires inside the event loop of a modal window as well, so a window whose steps
        // went wrong is ended after 15 seconds.
        guard.start(15000);
    }
    void TearDown() override { app.MainFrame()->close(); }
    // Members are destroyed in reverse order: context goes first with any steps still waiting, and
    // the program last.
    CTitlorApp app;
    QTimer guard;
    QObject context; // owns the timers that drive the modal windows
};

// Returns one packed RGBA value per pixel, row by row. If the file cannot be opened, the result is
// empty and w and h keep the caller's values.
std::vector<std::uint32_t> ReadTiffPixels(const QString& path, std::uint32_t& w, std::uint32_t& h)
{
    std::vector<std::uint32_t> pixels;
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tif)
        return pixels;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    pixels.resize(size_t(w) * h);
    // The top-left orientation puts the page's first row first, so the pixel at x, y is found at y
    // * w + x. The plain libtiff call would start with the bottom row.
    TIFFReadRGBAImageOriented(tif, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    return pixels;
}

} // namespace

// Picks a command from the menu bar with the mouse, as an operator would.
void ChooseFromMenu(QMainWindow* frame, const QString& menuTitle, const QString& commandText)
{
    QMenuBar* bar = frame->menuBar();
    QAction* menuAction = nullptr;
    // Texts are compared with their mnemonic marker, so callers pass "&File" and not "File".
    for (QAction* a : bar->actions())
        if (a->text() == menuTitle)
            menuAction = a;
    ASSERT_NE(menuAction, nullptr) << menuTitle.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    // The entries are located by their geometry in the open menu, so the popup has to be on the
    // screen before one can be clicked.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000));
    QAction* command = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == commandText)
            command = a;
    ASSERT_NE(command, nullptr) << commandText.toStdString();
    // This click runs the command, and does not return while a modal window of that command is
    // open. Callers must have set up the steps for such windows beforehand.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
}

// Answers the next file dialog as an operator would: types the name over the proposed one
// and presses Enter. Notes the dialog's title and the filter it showed. The cover-page window
// that follows is waited for from then on (a slow first dialog does not use up its wait).
void AnswerFileDialog(QObject* context, const QString& fileName, QStringList& seen, std::function<void(CpWindow*)> then)
{
    // The steps run after this function has returned, which is why the name and the follow-up are
    // held as copies. seen is held by reference, so the caller's list must outlive the dialog.
    WhenModal<QFileDialog>(context, [context, fileName, &seen, then](QFileDialog* dialog) {
        // Each dialog adds two entries, title first and filter second; the final comparison in the
        // test depends on this order.
        seen << dialog->windowTitle() << dialog->selectedNameFilter();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Typing goes to the focused name box, as an operator's does (the dialog drops its
        // own selection only then).
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            ADD_FAILURE() << "the file dialog did not become active";
        name->setFocus();
        // The completer's list is filled in the background and, when it pops up late, takes
        // the Enter key: typed as if the operator ignored it.
        name->setCompleter(nullptr);
        // Selecting everything first makes the typed name replace the proposed one instead of
        // being added to it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, fileName);
        // The wait for the cover-page window begins before Enter is pressed, because that key sets
        // off everything that opens it.
        WhenModal<CpWindow>(context, then);
        QTest::keyClick(name, Qt::Key_Return);
        // A dialog that took no Enter would wait for ever: said and closed instead.
        QPointer<QFileDialog> open(dialog);
        // The guarded pointer turns null if the dialog has been deleted within the four seconds,
        // so a late timer finds nothing to do.
        QTimer::singleShot(4000, context, [open] {
            if (!open || !open->isVisible())
                return;
            ADD_FAILURE() << "the file dialog took no Enter; its name box holds "
                          << open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().toStdString()
                          << ", it offers " << open->selectedFiles().join(QLatin1Char(' ')).toStdString();
            // Rejecting the dialog ends its event loop, and the command that opened it can return.
            open->reject();
        });
    });
}

namespace {
// Stands in for the system's browser: registered as a URL handler, it notes each address instead
// of opening it. QDesktopServices calls the slot by its name, so the class needs Q_OBJECT and the
// moc file included at the end.
struct UrlCatcher : QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};
} // namespace

TEST_F(TitlorTest, StartsWithItsTitleMenusAndToolBar)
{
    CMainFrame* frame = app.MainFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Cover Page Editor"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->Action(ID_TEMPLATE_EDITOR)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(frame->Action(ID_COVER_PAGE_FILLER)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    // The option and the callback are already in place once the program has started, before any
    // cover-page window is opened.
    EXPECT_EQ(ZelCpGetOption(), 1);
    EXPECT_EQ(ZelCpGetCallback(), &CpCallbackStub);
}

TEST_F(TitlorTest, EditorCreatesAFieldAndAPictureThatReopenInTheirPlaces)
{
    const QString path = TempFolder(QStringLiteral("editor")) + QStringLiteral("/new.cpg");
    const QString bmp = TempFolder(QStringLiteral("editor")) + QStringLiteral("/logo.bmp");
    QImage logo(30, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkGray);
    ASSERT_TRUE(logo.save(bmp, "BMP"));
    // Answers are used up in the order they are queued: the first names the new template, the
    // second the bitmap asked for when the picture is drawn. The number beside each path is the
    // chosen filter, counted from 1.
    CpFileDialog::QueueAnswer({ path, 1 });
    CpFileDialog::QueueAnswer({ bmp, 1 });
    std::vector<CpObject> made;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        EXPECT_TRUE(w->IsEditor());
        w->findChild<QAction*>(QStringLiteral("toolFieldAction"))->trigger();
        DragPage(w, QPoint(100, 120), QPoint(500, 170));
        auto* code = w->findChild<QComboBox*>(QStringLiteral("fieldCodeComboBox"));
        // The code goes to the field just drawn, so it has to be picked before the picture is
        // added.
        code->setCurrentIndex(code->findText(QStringLiteral("To Name")));
        w->findChild<QAction*>(QStringLiteral("toolPictureAction"))->trigger();
        DragPage(w, QPoint(500, 600), QPoint(700, 800));
        // The objects are copied while the window is open; after it has closed, its handle is no
        // longer there to ask.
        made = w->Handle()->tpl.objects;
        // OK saves and leaves the window open. Closing it afterwards finds nothing unsaved, which
        // is why no message is expected.
        Press(w, "okButton");
        Press(w, "closeButton");
    });
    app.OnTemplateEditor();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].type, CpObjectType::Field);
    EXPECT_EQ(made[0].fieldCode, 5);
    EXPECT_EQ(made[1].type, CpObjectType::Picture);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty()) << "a saved template closes without asking";

    // The same path is given again, but now the file exists, so the editor loads the saved objects
    // instead of starting empty.
    CpFileDialog::QueueAnswer({ path, 1 });
    std::vector<CpObject> reopened;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        reopened = w->Handle()->tpl.objects;
        Press(w, "closeButton");
    });
    app.OnTemplateEditor();
    ASSERT_EQ(reopened.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reopened[i].type, made[i].type);
        // Positions must survive saving and loading exactly, so the rectangles are compared
        // without any tolerance.
        EXPECT_EQ(reopened[i].rect, made[i].rect);
        EXPECT_EQ(reopened[i].fieldCode, made[i].fieldCode);
    }
    EXPECT_EQ(reopened[1].picture.pixel(5, 5), logo.pixel(5, 5));
}

TEST_F(TitlorTest, TemplateIsMadeReopenedAndFilledThroughTheMenusAndTheRealFileDialog)
{
    // The real dialogs, and a program folder without the sample, so that nothing there can be
    // changed: the dialogs open in the working folder, which is the template's. All as before
    // when the test ends, however it ends.
    const QString folder = TempFolder(QStringLiteral("real-dialog"));
    struct RealDialogs {
        explicit RealDialogs(const QString& folder)
        {
            // The two members below are initialised before this body runs, although they are
            // declared further down, so they hold the old folder values when the new ones are set.
            CpFileDialog::SetTestMode(false);
            // The dialogs have to be drawn by Qt itself, since the name box inside a system dialog
            // could not be found or typed into.
            QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
            qputenv("SENDWELL_PROGRAM_DATA_DIR", TempFolder(QStringLiteral("real-dialog-program")).toUtf8());
            QDir::setCurrent(folder);
        }
        // The destructor also runs when a failed assertion leaves the test early, so later tests
        // get back the queued dialogs and both folders.
        ~RealDialogs()
        {
            CpFileDialog::SetTestMode(true);
            qputenv("SENDWELL_PROGRAM_DATA_DIR", program);
            QDir::setCurrent(workFolder);
        }
        const QByteArray program = qgetenv("SENDWELL_PROGRAM_DATA_DIR");
        const QString workFolder = QDir::currentPath();
    } realDialogs(folder);
    const QString path = folder + QStringLiteral("/offer.cpg");
    const QString typed = QStringLiteral("offer.cpg");
    CMainFrame* frame = app.MainFrame();
    QStringList seen;

    // A new template: the editor opens on a name that does not exist yet.
    bool editorOpened = false;
    // Set up before the menu is used, since the menu click returns only after the dialog and the
    // editor have closed again.
    AnswerFileDialog(&context, typed, seen, [&](CpWindow* w) {
        editorOpened = w->IsEditor();
        w->findChild<QAction*>(QStringLiteral("toolFieldAction"))->trigger();
        DragPage(w, QPoint(100, 120), QPoint(500, 170));
        auto* code = w->findChild<QComboBox*>(QStringLiteral("fieldCodeComboBox"));
        code->setCurrentIndex(code->findText(QStringLiteral("To Name")));
        Press(w, "okButton");
        Press(w, "closeButton");
    });
    ChooseFromMenu(frame, QStringLiteral("&File"), QStringLiteral("&Template Editor..."));
    ASSERT_TRUE(editorOpened);
    // The typed name had no folder, so finding the file here also shows that the dialog opened in
    // the working folder.
    ASSERT_TRUE(QFileInfo::exists(path)) << g_szCoverPagePath;

    // Reopened with the editor's key: the field is where it was put, and it is moved.
    std::vector<CpObject> reopened;
    AnswerFileDialog(&context, typed, seen, [&](CpWindow* w) {
        reopened = w->Handle()->tpl.objects;
        // The field was drawn from 120 to 170 down, so (300, 140) lies inside it. The drag moves
        // it by 100 downwards and not at all sideways.
        DragPage(w, QPoint(300, 140), QPoint(300, 240));
        Press(w, "okButton");
        Press(w, "closeButton");
    });
    frame->activateWindow();
    // A shortcut works only in the active window, so the frame must have become active again
    // before the key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0].type, CpObjectType::Field);
    EXPECT_EQ(reopened[0].fieldCode, 5);
    // The template is loaded from the file once more, so the check below covers what was saved and
    // not what the window held.
    CpTemplate onDisk;
    ASSERT_TRUE(LoadTemplate(path, onDisk, nullptr));
    ASSERT_EQ(onDisk.objects.size(), 1u);
    EXPECT_EQ(onDisk.objects[0].rect, reopened[0].rect.translated(0, 100)) << "the move was saved";

    // Filled in: OK writes the page beside the template.
    bool fillerOpened = false;
    AnswerFileDialog(&context, typed, seen, [&](CpWindow* w) {
        fillerOpened = !w->IsEditor();
        // The click in the middle of the field chooses where the typed name goes; the position
        // comes from the saved file because the field was moved.
        ClickPage(w, onDisk.objects[0].rect.center());
        QTest::keyClicks(w->View(), QStringLiteral("Ann Smith"));
        Press(w, "okButton");
        Press(w, "closeButton");
    });
    ChooseFromMenu(frame, QStringLiteral("&File"), QStringLiteral("Cover Page &Filler..."));
    EXPECT_TRUE(fillerOpened);
    // The size of a missing file is 0, so this fails for a page that was not written as well as
    // for an empty one.
    EXPECT_GT(QFileInfo(folder + QStringLiteral("/offer.tif")).size(), 0);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
    EXPECT_THAT(seen,
        testing::ElementsAre(QStringLiteral("Template Editor"), QStringLiteral("Cover Page (*.cpg)"),
            QStringLiteral("Template Editor"), QStringLiteral("Cover Page (*.cpg)"),
            QStringLiteral("Cover Page Filler"), QStringLiteral("Cover Page (*.cpg)")));
}

// Every window that the menus and the tool bar open, the editor and the filler on a template
// included, shows its texts without a stray mnemonic marker. Each is checked, then closed.
TEST_F(TitlorTest, NoWindowAnyCommandOpensShowsAStrayAmpersand)
{
    const QString path = TempFolder(QStringLiteral("walk")) + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    UrlCatcher catcher; // the online help opens nowhere
    // Online help may be a local file or a web address, so both schemes are caught.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    CMainFrame* frame = app.MainFrame();
    QList<QAction*> commands;
    for (QAction* top : frame->menuBar()->actions())
        for (QAction* action : top->menu()->actions())
            if (!action->isSeparator())
                commands << action;
    // Tool bar buttons that share their action with a menu entry are already in the list and are
    // not run twice.
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && !commands.contains(action))
                commands << action;
    // These commands ask for a template first, so each needs an answer queued before it is
    // triggered.
    const QList<int> onATemplate { ID_TEMPLATE_EDITOR, ID_COVER_PAGE_FILLER, ID_COVER_PAGE_FILLER_BUTTON };
    QStringList strays, seen;
    for (QAction* action : commands) {
        const int id = action->data().toInt();
        // Leaving the program would close the main window in the middle of the walk, so this
        // command is passed over.
        if (id == ID_APP_EXIT)
            continue;
        SCOPED_TRACE(action->text().toStdString());
        const bool wasChecked = action->isChecked();
        // The command runs inside the check, which can therefore look at each window while it is
        // open. It adds stray markers to strays and window titles to seen.
        CheckWindowsWhile(
            [&] {
                if (onATemplate.contains(id))
                    CpFileDialog::QueueAnswer({ path, 1 });
                action->trigger();
            },
            strays, seen);
        if (action->isCheckable() && action->isChecked() != wasChecked) // put back as it was
            action->trigger();
    }
    // The handlers are removed before catcher goes out of scope, so nothing is sent to a destroyed
    // object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    strays.removeDuplicates();
    EXPECT_TRUE(strays.isEmpty()) << strays.join(QLatin1Char('\n')).toStdString();
    // An empty list of strays would prove nothing if no window had opened, so the expected titles
    // must be among those seen.
    for (const QString& title : { QStringLiteral("About..."), QStringLiteral("Template Editor - offer.cpg") })
        EXPECT_TRUE(seen.contains(title)) << title.toStdString() << " not among " << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.filter(QStringLiteral("offer.cpg")).size() >= 2) << "the editor and the filler";
    EXPECT_EQ(ZelCpQueryClose(), 0) << "every cover-page window was closed";
}

TEST_F(TitlorTest, EditorMovesAndResizesTheSelectedObject)
{
    const QString path = TempFolder(QStringLiteral("move")) + QStringLiteral("/t.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    QRect moved, resized, nudged;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        // The drag starts inside the field and goes 50 across and 50 down, which should take its
        // corner from (100, 100) to (150, 150).
        DragPage(w, QPoint(300, 130), QPoint(350, 180));
        moved = w->Handle()->tpl.objects[0].rect;
        // QRect counts the last pixel as its corner: a field of 600 by 60 at (150, 150) ends at
        // (749, 209). Dragging that corner by 40 and 20 resizes to about 640 by 80 and leaves the
        // top left where it was.
        const QPoint corner = moved.bottomRight();
        DragPage(w, corner, corner + QPoint(40, 20));
        resized = w->Handle()->tpl.objects[0].rect;
        // With Shift an arrow key moves the selected object by 10 units of the page, and this step
        // is exact because no mouse position has to be converted.
        QTest::keyClick(w->View(), Qt::Key_Right, Qt::ShiftModifier);
        nudged = w->Handle()->tpl.objects[0].rect;
        Press(w, "okButton");
        Press(w, "closeButton");
    });
    app.OnTemplateEditor();
    // Mouse positions are rounded when page units become pixels of the view, so a distance of up
    // to 4 counts as the same place.
    const auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 4; };
    EXPECT_TRUE(near(moved.topLeft(), QPoint(150, 150))) << moved.x() << "," << moved.y();
    EXPECT_EQ(moved.size(), QSize(600, 60));
    EXPECT_EQ(resized.topLeft(), moved.topLeft());
    EXPECT_TRUE(near(QPoint(resized.width(), resized.height()), QPoint(640, 80)));
    EXPECT_EQ(nudged, resized.translated(10, 0));
    CpTemplate onDisk;
    ASSERT_TRUE(LoadTemplate(path, onDisk, nullptr));
    EXPECT_EQ(onDisk.objects[0].rect, nudged);
}

TEST_F(TitlorTest, EditorAsksBeforeDiscardingChanges)
{
    const QString path = TempFolder(QStringLiteral("ask")) + QStringLiteral("/t.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    // The answers serve the two attempts to close, in this order: Cancel keeps the editor open, No
    // closes it without saving.
    MessageBox::QueueAnswer(QMessageBox::Cancel);
    MessageBox::QueueAnswer(QMessageBox::No);
    bool stayedOpen = false;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        ClickPage(w, QPoint(120, 120));
        // The click before this selected the field, so the key removes that one object and leaves
        // the template changed.
        QTest::keyClick(w->View(), Qt::Key_Delete);
        Press(w, "closeButton");
        stayedOpen = w->isVisible();
        Press(w, "closeButton");
    });
    app.OnTemplateEditor();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(MessageBox::TakeShownTexts().size(), 2);
    CpTemplate onDisk;
    ASSERT_TRUE(LoadTemplate(path, onDisk, nullptr));
    // The file still holds the field, the label and the picture.
    EXPECT_EQ(onDisk.objects.size(), 3u) << "No discards the deletion";
}

TEST_F(TitlorTest, FillerOkWritesTheTypedTextBesideTheTemplateEvenInADottedFolder)
{
    const QString folder = TempFolder(QStringLiteral("my.tpl"));
    const QString path = folder + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    bool openAfterOk = false;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        EXPECT_FALSE(w->IsEditor());
        ClickPage(w, QPoint(120, 120));
        QTest::keyClicks(w->View(), QStringLiteral("Ann Smith"));
        EXPECT_TRUE(FillerModified());
        Press(w, "okButton");
        openAfterOk = w->isVisible();
        // Writing the page clears the changed state, and so the close that follows asks nothing.
        EXPECT_FALSE(FillerModified());
        Press(w, "closeButton");
    });
    app.OnCoverPageFiller();
    EXPECT_TRUE(openAfterOk);
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty()) << "closing after OK asks nothing";
    // A suffix cut at the first dot of the whole path would have put the page here, beside the
    // folder instead of inside it.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(TestTempRoot()) + QStringLiteral("/my.tif")));
    const QString out = folder + QStringLiteral("/offer.tif");
    ASSERT_TRUE(QFileInfo::exists(out));

    // Our own reference render of the same template with the same text.
    CpTemplate reference = NameTemplate();
    // The typed text is put straight into the field, so this page should equal the filler's
    // without any typing being involved.
    reference.objects[0].text = QStringLiteral("Ann Smith");
    CpRaster raster;
    ASSERT_TRUE(RasterFor(reference, 1, 0, raster));
    const imaging::PageImage expected = RenderPage(reference, raster);
    std::uint32_t w = 0, h = 0;
    const auto pixels = ReadTiffPixels(out, w, h);
    // The sizes are settled before the loop uses the expected page's coordinates as indexes into
    // the file's pixels. A file that could not be read leaves 0 here and stops the test.
    ASSERT_EQ(int(w), expected.Width());
    ASSERT_EQ(int(h), expected.Height());
    int differing = 0, black = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            // The low byte of a packed pixel is red. On a black and white page this alone tells
            // black, below 128, from white.
            const bool fileBlack = (pixels[size_t(y) * w + size_t(x)] & 0xFF) < 128;
            black += fileBlack;
            // Index 0 is black in the rendered page, so each pixel where file and rendering
            // disagree adds one.
            differing += fileBlack != (expected.PixelIndex(x, y) == 0);
        }
    EXPECT_EQ(differing, 0);
    // The same template without text gives the number of black pixels that come from the label and
    // the picture alone.
    CpTemplate empty = NameTemplate();
    const imaging::PageImage unfilled = RenderPage(empty, raster);
    int unfilledBlack = 0;
    for (int y = 0; y < unfilled.Height(); ++y)
        for (int x = 0; x < unfilled.Width(); ++x)
            unfilledBlack += unfilled.PixelIndex(x, y) == 0;
    // Two pages that both lack the text would also agree with each other. The margin of 500 pixels
    // shows that the name was really drawn.
    EXPECT_GT(black, unfilledBlack + 500) << "the typed text is on the page";
}

TEST_F(TitlorTest, FillerClosingAfterTypingAsksAndCancelKeepsTheWindow)
{
    const QString folder = TempFolder(QStringLiteral("close"));
    const QString path = folder + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    // Cancel answers the first attempt to close, made through the window itself, and No the
    // second, made with the button.
    MessageBox::QueueAnswer(QMessageBox::Cancel);
    MessageBox::QueueAnswer(QMessageBox::No);
    bool keptOpen = false;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        ClickPage(w, QPoint(120, 120));
        QTest::keyClicks(w->View(), QStringLiteral("x"));
        w->close(); // the title bar's close box
        keptOpen = w->isVisible();
        Press(w, "closeButton");
    });
    app.OnCoverPageFiller();
    EXPECT_TRUE(keptOpen);
    // Both ways of closing ask the same question, so the text appears twice.
    EXPECT_THAT(MessageBox::TakeShownTexts(),
        testing::ElementsAre(QStringLiteral("The cover page has been changed.\nDo you want to save it?"),
            QStringLiteral("The cover page has been changed.\nDo you want to save it?")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/offer.tif"))) << "No saves nothing";
}

TEST_F(TitlorTest, DamagedTemplateIsRefusedWithAMessageAndNoWindow)
{
    const QString path = TempFolder(QStringLiteral("damaged")) + QStringLiteral("/offer.cpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first 200 bytes are written, so the file breaks off inside the template.
    file.write(SerializeTemplate(NameTemplate()).left(200));
    file.close();
    CpFileDialog::QueueAnswer({ path, 1 });
    // No steps for a window are set up, because the command is expected to return with nothing but
    // its message.
    app.OnCoverPageFiller();
    const QStringList texts = MessageBox::TakeShownTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Cannot open the cover page %1.\n").arg(path)));
    // A result of 0 means that no cover-page window is open.
    EXPECT_EQ(ZelCpQueryClose(), 0);
}

TEST_F(TitlorTest, FillerClosedUntouchedAsksNothing)
{
    const QString path = TempFolder(QStringLiteral("untouched")) + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    // The filler is closed without a click or a key before it, so the page counts as unchanged.
    WhenModal<CpWindow>(&context, [&](CpWindow* w) { Press(w, "closeButton"); });
    app.OnCoverPageFiller();
    EXPECT_TRUE(MessageBox::TakeShownTexts().isEmpty());
}

TEST_F(TitlorTest, SecondSaveAsOffersTheFormatChosenFirst)
{
    const QString folder = TempFolder(QStringLiteral("saveas"));
    const QString path = folder + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    // The first answer above opens the template, and these two serve the two saves. Filter 3
    // counts from 1 and so means the third of the five formats.
    CpFileDialog::QueueAnswer({ folder + QStringLiteral("/colour.jpg"), 3 });
    CpFileDialog::QueueAnswer({ folder + QStringLiteral("/again.jpg"), 3 });
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        Press(w, "saveAsButton");
        Press(w, "saveAsButton");
        Press(w, "closeButton");
    });
    app.OnCoverPageFiller();
    const QList<CpFileDialog::Options> shown = CpFileDialog::TakeShown();
    // Entry 0 is the dialog for the template, 1 the first save and 2 the second.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1].title, QStringLiteral("Save Cover Page As..."));
    EXPECT_EQ(shown[1].filters.size(), 5);
    // The second dialog opens on the format picked in the first, before its own answer is applied.
    EXPECT_EQ(shown[2].filterIndex, 3);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/colour.jpg")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/again.jpg")));
}

TEST_F(TitlorTest, FailedSaveIsSaidAndKeepsThePageChanged)
{
    const QString folder = TempFolder(QStringLiteral("failsave"));
    const QString path = folder + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    // The folder does not exist, so the page cannot be written there.
    CpFileDialog::QueueAnswer({ QStringLiteral("/nonexistent/folder/x.tif"), 1 });
    // Ok acknowledges the message about the failed save, and No answers the question asked on
    // closing.
    MessageBox::QueueAnswer(QMessageBox::Ok);
    MessageBox::QueueAnswer(QMessageBox::No);
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        Press(w, "saveAsButton");
        // Nothing was typed in this test. The page counts as changed because the save failed, and
        // that is why closing asks.
        EXPECT_TRUE(FillerModified());
        Press(w, "closeButton");
    });
    app.OnCoverPageFiller();
    const QStringList texts = MessageBox::TakeShownTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Cannot save the cover page to /nonexistent/folder/x.tif.")));
}

// Answers the next real message box with button, noting its caption.
void AnswerNextBox(QObject* context, QMessageBox::StandardButton button, QStringList& captions)
{
    // Must be called before the step that opens the box, since that step waits for the answer. The
    // button has to be one that the box offers, and captions has to live until the box has been
    // shown.
    WhenModal<QMessageBox>(context, [button, &captions](QMessageBox* box) {
        captions << box->windowTitle();
        box->button(button)->click();
    });
}

TEST_F(TitlorTest, BoxesNameTheWindowThatAsks)
{
    const QString folder = TempFolder(QStringLiteral("captions"));
    const QString path = folder + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    // Queued answers would bring up no box at all, so real ones are used here to have a caption to
    // read.
    MessageBox::SetTestMode(false);
    QStringList editorCaptions, fillerCaptions;
    CpFileDialog::QueueAnswer({ path, 1 });
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        ClickPage(w, QPoint(120, 120));
        QTest::keyClick(w->View(), Qt::Key_Delete);
        // Called from inside the editor's own steps, because the question appears only when the
        // close button is pressed.
        AnswerNextBox(&context, QMessageBox::No, editorCaptions);
        Press(w, "closeButton");
    });
    app.OnTemplateEditor();
    CpFileDialog::QueueAnswer({ path, 1 });
    CpFileDialog::QueueAnswer({ QStringLiteral("/nonexistent/folder/x.tif"), 1 });
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        AnswerNextBox(&context, QMessageBox::Ok, editorCaptions); // the program's own: the save failed
        // This press returns after the failure box has been answered, so the next wait cannot
        // catch the same box.
        Press(w, "saveAsButton");
        AnswerNextBox(&context, QMessageBox::No, fillerCaptions); // the library's: save the changed page?
        Press(w, "closeButton");
    });
    app.OnCoverPageFiller();
    MessageBox::SetTestMode(true);
    // The first caption comes from closing the changed editor, the second from the save that
    // failed in the filler.
    EXPECT_THAT(
        editorCaptions, testing::ElementsAre(QStringLiteral("Cover Page Editor"), QStringLiteral("Cover Page Editor")));
    EXPECT_THAT(fillerCaptions, testing::ElementsAre(QStringLiteral("CoverPage Filler")));
}

TEST_F(TitlorTest, DoubleClickExchangesOnlyPicturesAndOnlyFromABitmap)
{
    const QString folder = TempFolder(QStringLiteral("exchange"));
    const QString path = folder + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    const QString bmp = folder + QStringLiteral("/new.bmp");
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(bmp, "BMP"));
    CpFileDialog::QueueAnswer({ path, 1 });
    CpFileDialog::QueueAnswer({ bmp, 2 }); // the Tiff filter: nothing happens
    CpFileDialog::QueueAnswer({ bmp, 1 });
    QRgb afterTiffFilter = 0, afterBitmap = 0;
    // Starts at a value that no count can have, so the check fails if the steps for the window
    // never ran.
    int dialogsAfterText = -1;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        ClickPage(w, QPoint(120, 320), true); // the label
        // Taking the list also empties it, so only the dialogs opened for the picture are left for
        // the checks at the end.
        dialogsAfterText = int(CpFileDialog::TakeShown().size());
        ClickPage(w, QPoint(150, 550), true);
        // Pixel (1, 1) exists in the old picture of 20 by 20 as well as in the new one of 10 by
        // 10, so the same place can be read after either dialog.
        afterTiffFilter = w->Handle()->tpl.objects[2].picture.pixel(1, 1);
        EXPECT_FALSE(FillerModified());
        ClickPage(w, QPoint(150, 550), true);
        afterBitmap = w->Handle()->tpl.objects[2].picture.pixel(1, 1);
        EXPECT_TRUE(FillerModified());
        // The exchanged picture counts as a change, so an answer is needed for the question on
        // closing.
        MessageBox::QueueAnswer(QMessageBox::No);
        Press(w, "closeButton");
    });
    app.OnCoverPageFiller();
    EXPECT_EQ(dialogsAfterText, 1) << "only the template dialog; a text object opens none";
    EXPECT_EQ(afterTiffFilter, qRgb(0, 0, 0));
    EXPECT_EQ(afterBitmap, qRgb(255, 255, 255));
    const QList<CpFileDialog::Options> shown = CpFileDialog::TakeShown();
    // Each double click on the picture opened one dialog, including the one whose filter led to
    // nothing.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, QStringLiteral("Exchange Bitmap"));
    EXPECT_THAT(shown[0].filters,
        testing::ElementsAre(QStringLiteral("Windows Bitmap  (*.bmp)"), QStringLiteral("Tiff  (*.tif)")));
}

TEST_F(TitlorTest, MainFrameStaysOpenWhileACoverPageWindowIsOpen)
{
    const QString path = TempFolder(QStringLiteral("veto")) + QStringLiteral("/offer.cpg");
    ASSERT_TRUE(SaveTemplate(path, NameTemplate(), nullptr));
    CpFileDialog::QueueAnswer({ path, 1 });
    bool frameVisible = false;
    WhenModal<CpWindow>(&context, [&](CpWindow* w) {
        // The frame refuses to close while the filler is open; once the filler is gone, the same
        // call succeeds.
        app.MainFrame()->close();
        frameVisible = app.MainFrame()->isVisible();
        Press(w, "closeButton");
    });
    app.OnCoverPageFiller();
    EXPECT_TRUE(frameVisible);
    EXPECT_TRUE(app.MainFrame()->close());
}

TEST_F(TitlorTest, CoverPageDialogsStartOnThePersonalSampleOnlyWhenItExists)
{
    const QString program = TempFolder(QStringLiteral("program"));
    qputenv("SENDWELL_PROGRAM_DATA_DIR", program.toUtf8());
    // No answer is queued, so the dialog is only noted and the command ends without a window. The
    // sample does not exist at this point.
    app.OnCoverPageFiller();
    QDir().mkpath(program + QStringLiteral("/Images"));
    ASSERT_TRUE(SaveTemplate(program + QStringLiteral("/Images/Personal_Color.CPG"), NameTemplate(), nullptr));
    // The sample has been saved in the meantime, so this dialog is expected to start on it.
    app.OnTemplateEditor();
    CpFileDialog::QueueAnswer({ program + QStringLiteral("/Images/Personal_Color.CPG"), 2 }); // second filter: nothing
    app.OnCoverPageFiller();
    const QList<CpFileDialog::Options> shown = CpFileDialog::TakeShown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].title, QStringLiteral("Cover Page Filler"));
    EXPECT_TRUE(shown[0].initialPath.isEmpty());
    // The filler needs a template that is there, while the editor may be given a new name to
    // create.
    EXPECT_TRUE(shown[0].mustExist);
    EXPECT_EQ(shown[1].title, QStringLiteral("Template Editor"));
    EXPECT_FALSE(shown[1].mustExist);
    EXPECT_EQ(shown[1].initialPath, program + QStringLiteral("/Images/Personal_Color.CPG"));
    EXPECT_EQ(shown[1].filters, QStringList { QStringLiteral("Cover Page  (*.cpg)") });
    EXPECT_EQ(ZelCpQueryClose(), 0) << "no window opened for the second filter";
    qunsetenv("SENDWELL_PROGRAM_DATA_DIR");
}

TEST_F(TitlorTest, AboutShowsTheProgramsName)
{
    // The dialog holds up the trigger below until its OK button is clicked, so the texts and the
    // icon are checked from inside it.
    WhenModal<CAboutDlg>(&context, [](CAboutDlg* dlg) {
        EXPECT_EQ(dlg->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), QStringLiteral("Cover Page Editor"));
        EXPECT_FALSE(dlg->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap().isNull());
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    app.MainFrame()->Action(ID_APP_ABOUT)->trigger();
}

TEST_F(TitlorTest, OnlineHelpOpensTheConfiguredAddress)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // There is no settings file yet, so this first request goes to the help page on the local
    // disk.
    app.MainFrame()->Action(ID_ONLINE_HELP)->trigger();
    const QString settings = QString::fromStdString(TestTempRoot()) + QStringLiteral("/data/Sendwell");
    QDir().mkpath(settings);
    QFile ini(settings + QStringLiteral("/Titlor.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The file is written while the program is running, and the next request already uses it, so
    // the setting is read for each request and not just at the start.
    ini.write("[Help]\nOnline Help=https://help.invalid/titlor\n");
    ini.close();
    app.MainFrame()->Action(ID_ONLINE_HELP)->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Entry 0 belongs to the request without settings and entry 1 to the one with them.
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_TRUE(catcher.opened[0].toLocalFile().endsWith(QStringLiteral("/help/Cover_Page_Editor.htm")));
    EXPECT_EQ(catcher.opened[1], QUrl(QStringLiteral("https://help.invalid/titlor")));
}

#include "TitlorTest.moc"
