// Drawing, editing and turning annotation objects through the library calls, checked on the
// painted page.
#include <gmock/gmock.h>

#include <QPainter>

#include "outside/annotation/ZelAnno.h"
#include "outside/imaging/Geometry.h"
#include "outside/imaging/PageImage.h"
#include "outside/imaging/QImageBridge.h"

namespace {

// Holds one annotation set for the length of a scope and destroys it at the end, also when an
// ASSERT leaves the test early. The image size matches the 400 x 300 page that Painted makes, so
// mouse positions and pixel positions are the same numbers. Keep it as a local variable: a copy
// would destroy the same set a second time.
struct SetOwner {
    ZelAnnoSet set = ZelAnnoCreate();
    SetOwner() { ZelAnnoSetImageSize(set, 400, 300); }
    ~SetOwner() { ZelAnnoDestroy(set); }
};

// Plays a whole gesture: press, a move to the halfway point, a move to the end, release. From
// (100,100) to (200,150) the halfway point is (150,125). Whether it draws, moves or resizes
// depends on the set's mode and on what lies under the press.
void Drag(ZelAnnoSet set, QPointF from, QPointF to)
{
    ZelAnnoLButtonDown(set, from.x(), from.y());
    ZelAnnoMouseMove(set, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
    ZelAnnoMouseMove(set, to.x(), to.y());
    ZelAnnoLButtonUp(set, to.x(), to.y());
}

// Paints the set on a fresh page, so nothing from an earlier painting remains. The background can
// be chosen because white objects show only on a darker page.
QImage Painted(ZelAnnoSet set, QColor background = Qt::white)
{
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(background);
    QPainter painter(&page);
    ZelAnnoPaint(set, painter);
    return page;
}

// Gives 0 for black and 255 for white. The tests take values below 60 as drawn ink, which leaves
// room for smoothed edges.
int Grey(const QImage& page, int x, int y)
{
    return qGray(page.pixel(x, y));
}

TEST(AnnoDrawing, EachKindDrawnByMouseShowsOnThePaintedPage)
{
    struct Case {
        int kind;
        std::function<void(const QImage&)> check;
    };
    const Case cases[] = {
        { 6, // rectangle: the outline is dark, the inside untouched
            [](const QImage& p) {
                // The drag below spans x 100 to 200 and y 100 to 150. This point is the middle of
                // the left side, the next one the middle of the bottom side, and (150,125) is the
                // centre.
                EXPECT_LT(Grey(p, 100, 125), 60);
                EXPECT_LT(Grey(p, 150, 150), 60);
                EXPECT_EQ(Grey(p, 150, 125), 255);
            } },
        { 7, // ellipse: dark at the middle of the box's sides, not in its corners
            [](const QImage& p) {
                EXPECT_LT(Grey(p, 100, 125), 60);
                EXPECT_LT(Grey(p, 150, 100), 60);
                // The ellipse has its centre at (150,125) and radii 50 and 25. For (103,103) the
                // sum (47/50)² + (22/25)² is about 1.66, more than 1, so the point lies outside
                // the curve though inside the box.
                EXPECT_EQ(Grey(p, 103, 103), 255);
                EXPECT_EQ(Grey(p, 150, 125), 255);
            } },
        { 5, // line from corner to corner
            [](const QImage& p) {
                // The line passes through the box's centre. At x = 190 it has reached y = 145, so
                // (190,110) is 35 pixels clear of it.
                EXPECT_LT(Grey(p, 150, 125), 60);
                EXPECT_EQ(Grey(p, 190, 110), 255);
            } },
        { 4, // highlighter: a yellow tint over the box
            [](const QImage& p) {
                const QColor c = p.pixelColor(150, 125);
                // Yellow over white keeps red and green high and lowers only blue. The point at x
                // = 250 lies 50 pixels right of the box and must stay white.
                EXPECT_GT(c.red(), 200);
                EXPECT_GT(c.green(), 200);
                EXPECT_LT(c.blue(), 200);
                EXPECT_EQ(p.pixelColor(250, 125), QColor(Qt::white));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind gets its own set, so an object of one case cannot show up in the next.
        SetOwner owner;
        ASSERT_TRUE(ZelAnnoSetObjectType(owner.set, c.kind));
        // Choosing a kind to draw also leaves select mode.
        EXPECT_FALSE(ZelAnnoIsSelectMode(owner.set));
        Drag(owner.set, { 100, 100 }, { 200, 150 });
        EXPECT_TRUE(ZelAnnoIsModified(owner.set));
        // The object just drawn stays selected.
        EXPECT_EQ(ZelAnnoGetSelectedType(owner.set), c.kind);
        // Painting without a selection keeps any marks around a selected object from being taken
        // for its outline.
        ZelAnnoDeselectAll(owner.set);
        c.check(Painted(owner.set));
    }
}

TEST(AnnoDrawing, WhiteOutCoversTheTextUnderIt)
{
    SetOwner owner;
    ZelAnnoSetObjectType(owner.set, 1);
    Drag(owner.set, { 100, 100 }, { 200, 150 });
    ZelAnnoDeselectAll(owner.set);
    // On a white page the white-out could not be told from the paper, so this page is black.
    const QImage page = Painted(owner.set, Qt::black);
    EXPECT_EQ(Grey(page, 150, 125), 255);
    EXPECT_EQ(Grey(page, 250, 125), 0);
}

TEST(AnnoDrawing, NoteTakesTypedTextInItsFont)
{
    SetOwner owner;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    // The font is set before the note is drawn, so that the note starts out with it.
    ZelAnnoSetFont(owner.set, font);
    ZelAnnoSetObjectType(owner.set, 2);
    Drag(owner.set, { 50, 50 }, { 350, 150 });
    // Painted before any typing, so that the paper can be checked on its own at the end.
    const QImage empty = Painted(owner.set);
    for (char32_t c : std::u32string_view(U"WWW"))
        EXPECT_TRUE(ZelAnnoChar(owner.set, c));
    // Three letters typed and one taken back leave two, which is what the two limits on the dark
    // pixels are set for.
    EXPECT_TRUE(ZelAnnoKeyDown(owner.set, Qt::Key_Backspace, 1));
    ZelAnnoDeselectAll(owner.set);
    const QImage page = Painted(owner.set);
    int dark = 0;
    // The counted area stays 5 pixels inside the note's box of (50,50) to (350,150), so its edge
    // does not add to the count.
    for (int y = 55; y < 145; ++y)
        for (int x = 55; x < 345; ++x)
            dark += Grey(page, x, y) < 100;
    EXPECT_GT(dark, 200) << "two W at 30 pixels";
    EXPECT_LT(dark, 2000) << "no more than two letters";
    // Typing ends with the note: a key then goes nowhere.
    EXPECT_FALSE(ZelAnnoChar(owner.set, U'X'));
    EXPECT_NE(Grey(empty, 60, 100), 255) << "the note's paper shows before any text";
}

TEST(AnnoDrawing, StampIsPlacedByAClickAtItsSizeInEachMode)
{
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The top ten rows are black and the bottom ten stay white, so one picture shows how a mode
    // treats either colour.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    struct Case {
        int mode;
        int overBlackTop; // grey of the black half painted over a grey page
        int overWhiteBottom;
    };
    // Over a page of grey 128, mode 0 paints both halves, mode 1 lets the page show through the
    // white half, and mode 2 lets it show through the black half.
    for (const Case& c : { Case { 0, 0, 255 }, Case { 1, 0, 128 }, Case { 2, 128, 255 } }) {
        SCOPED_TRACE(c.mode);
        SetOwner owner;
        ZelAnnoSetObjectType(owner.set, 3);
        // Without a picture a click places nothing.
        ZelAnnoLButtonDown(owner.set, 50, 50);
        ZelAnnoLButtonUp(owner.set, 50, 50);
        EXPECT_FALSE(ZelAnnoIsModified(owner.set));
        // The stamp kind chosen above still holds, so once a picture is set the same click places
        // it.
        ASSERT_TRUE(ZelAnnoSetStampBitmap(owner.set, picture));
        ASSERT_TRUE(ZelAnnoSetStampMode(owner.set, c.mode));
        ZelAnnoLButtonDown(owner.set, 50, 50);
        ZelAnnoLButtonUp(owner.set, 50, 50);
        ZelAnnoDeselectAll(owner.set);
        const QImage page = Painted(owner.set, QColor(128, 128, 128));
        // The click at (50,50) becomes the stamp's top left corner. Row 53 is the picture's row 3,
        // in the black half, and row 66 is its row 16, in the white half. Column 75 lies past the
        // right edge at 70.
        EXPECT_EQ(Grey(page, 60, 53), c.overBlackTop);
        EXPECT_EQ(Grey(page, 60, 66), c.overWhiteBottom);
        EXPECT_EQ(Grey(page, 75, 66), 128) << "the stamp keeps its 20 pixels";
    }
}

TEST(AnnoDrawing, ArrowHeadsFollowTheLineType)
{
    // A horizontal line; the head at its end reaches above the line near the end point.
    for (int type : { 0, 1, 2, 3, 4 }) {
        SCOPED_TRACE(type);
        SetOwner owner;
        ZelAnnoSetObjectType(owner.set, 5);
        ZelAnnoSetLineWidth(owner.set, 2);
        ASSERT_TRUE(ZelAnnoSetLineType(owner.set, type));
        Drag(owner.set, { 100, 150 }, { 300, 150 });
        ZelAnnoDeselectAll(owner.set);
        const QImage page = Painted(owner.set);
        // Type 0 has no head, 1 and 2 have one at the end, and 3 and 4 have one at both ends. Of
        // these, 2 and 4 are filled.
        const bool headAtEnd = type != 0;
        const bool headAtStart = type >= 3;
        const bool filled = type == 2 || type == 4;
        // Looks for ink in rows 143 to 146. The line runs along y = 150 and is 2 wide, so it does
        // not reach these rows and only a head can darken them.
        auto darkAbove = [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x)
                for (int y = 143; y < 147; ++y)
                    if (Grey(page, x, y) < 128)
                        return true;
            return false;
        };
        // The columns 286 to 295 lie just before the end at 300. Columns 104 to 113 are the
        // matching stretch after the start at 100, and the middle of the line must have no head.
        EXPECT_EQ(darkAbove(286, 296), headAtEnd);
        EXPECT_EQ(darkAbove(104, 114), headAtStart);
        EXPECT_FALSE(darkAbove(180, 220));
        if (headAtEnd) {
            // The point is 8 pixels before the tip and 2 above the line, between the head's edges:
            // dark in a filled head, clear in an open one.
            EXPECT_EQ(Grey(page, 292, 148) < 128, filled) << "inside the head";
        }
    }
}

TEST(AnnoEditing, SelectMoveResizeNudgeAndDelete)
{
    SetOwner owner;
    ZelAnnoSetObjectType(owner.set, 6);
    Drag(owner.set, { 100, 100 }, { 200, 150 });
    // Select mode makes the presses below pick objects instead of drawing new ones.
    ZelAnnoSetSelectMode(owner.set, 1);
    ZelAnnoDeselectAll(owner.set);
    // Drawing has marked the set as modified. Clearing the mark lets the check after the move show
    // that moving sets it too.
    ZelAnnoSetModified(owner.set, 0);
    ZelAnnoObjectRecord record;

    // A click beside it selects nothing; a drag from inside moves it.
    ZelAnnoLButtonDown(owner.set, 300, 250);
    ZelAnnoLButtonUp(owner.set, 300, 250);
    EXPECT_FALSE(ZelAnnoGetSelectedObject(owner.set, &record));
    // The press lands inside the rectangle and the drag covers 20 pixels each way, so the corner
    // goes from (100,100) to (120,120) and the size stays 100 x 50.
    Drag(owner.set, { 150, 125 }, { 170, 145 });
    ASSERT_TRUE(ZelAnnoGetSelectedObject(owner.set, &record));
    EXPECT_EQ(record.rcBounds, QRectF(120, 120, 100, 50));
    EXPECT_TRUE(ZelAnnoIsModified(owner.set));

    // The bottom-right handle resizes it.
    Drag(owner.set, { 220, 170 }, { 260, 200 });
    ZelAnnoGetSelectedObject(owner.set, &record);
    EXPECT_EQ(record.rcBounds, QRectF(120, 120, 140, 80));

    // Arrow keys nudge by the repeat count.
    EXPECT_TRUE(ZelAnnoKeyDown(owner.set, Qt::Key_Left, 5));
    ZelAnnoGetSelectedObject(owner.set, &record);
    EXPECT_EQ(record.rcBounds.topLeft(), QPointF(115, 120));

    QRectF area;
    // Reading the area also resets it, so a caller must use what it gets: the second call has
    // nothing to report.
    EXPECT_TRUE(ZelAnnoGetUpdateRect(owner.set, &area));
    EXPECT_TRUE(area.contains(QRectF(115, 120, 140, 80)));
    EXPECT_FALSE(ZelAnnoGetUpdateRect(owner.set, &area)) << "taken once";

    EXPECT_TRUE(ZelAnnoKeyDown(owner.set, Qt::Key_Delete, 1));
    EXPECT_FALSE(ZelAnnoGetSelectedObject(owner.set, &record));
    // Deselecting sends the walk back to its start. SelectNext failing after it therefore means
    // that the set is empty, not that the walk has reached its end.
    ZelAnnoDeselectAll(owner.set);
    EXPECT_FALSE(ZelAnnoSelectNext(owner.set)) << "the set is empty";

    // With editing off the mouse draws nothing.
    ZelAnnoEnableEdit(owner.set, 0);
    ZelAnnoSetObjectType(owner.set, 6);
    Drag(owner.set, { 10, 10 }, { 50, 50 });
    ZelAnnoDeselectAll(owner.set);
    EXPECT_FALSE(ZelAnnoSelectNext(owner.set));
}

TEST(AnnoEditing, ClicksDrawNothingAndRightButtonCancels)
{
    SetOwner owner;
    ZelAnnoSetObjectType(owner.set, 6);
    // Press and release are one pixel apart, which counts as a click and not as a drag, so no tiny
    // rectangle is left behind.
    ZelAnnoLButtonDown(owner.set, 100, 100);
    ZelAnnoLButtonUp(owner.set, 101, 101);
    ZelAnnoLButtonDown(owner.set, 100, 100);
    ZelAnnoMouseMove(owner.set, 200, 200);
    // The right button drops the rectangle being drawn, and the release that follows must not
    // finish it after all.
    EXPECT_TRUE(ZelAnnoRButtonDown(owner.set, 200, 200));
    ZelAnnoLButtonUp(owner.set, 200, 200);
    ZelAnnoDeselectAll(owner.set);
    EXPECT_FALSE(ZelAnnoSelectNext(owner.set));
    EXPECT_FALSE(ZelAnnoIsModified(owner.set));
}

TEST(AnnoEditing, PagesKeepTheirOwnObjectsAndTheWalkDeletesOnlyOnePagesObjects)
{
    SetOwner owner;
    ZelAnnoSetObjectType(owner.set, 6);
    // The left edges are at 10, 30 and 50 for pages 0, 1 and 2, so a dark pixel tells which page's
    // rectangle was painted. Pages 1 and 2 hold two objects each, and page 1's are not next to
    // each other.
    for (int page : { 0, 1, 2, 2, 1 }) {
        ZelAnnoSetPage(owner.set, page);
        Drag(owner.set, { 10.0 + 20 * page, 10 }, { 80, 60 });
    }
    ZelAnnoSetPage(owner.set, 1);
    ZelAnnoDeselectAll(owner.set);
    EXPECT_LT(Grey(Painted(owner.set), 30, 30), 60) << "page 1's rectangle shows";
    EXPECT_EQ(Grey(Painted(owner.set), 50, 30), 255) << "page 2's does not";

    // The walk of the burn-in: delete what belongs to page 2 while walking.
    ZelAnnoDeselectAll(owner.set);
    ZelAnnoObjectRecord record;
    std::vector<int> seen;
    // The walk visits the objects of all pages in the order they were drawn, although page 1 is
    // the one shown.
    while (ZelAnnoSelectNext(owner.set)) {
        ASSERT_TRUE(ZelAnnoGetSelectedObject(owner.set, &record));
        seen.push_back(record.nPage);
        // Deleting the selected object must not upset the walk. The two objects of page 2 are
        // neighbours, so a walk that skipped the one after a deleted object would miss the second.
        if (record.nPage == 2)
            ZelAnnoDeleteSelected(owner.set);
    }
    EXPECT_THAT(seen, testing::ElementsAre(0, 1, 2, 2, 1));
    ZelAnnoDeselectAll(owner.set);
    seen.clear();
    while (ZelAnnoSelectNext(owner.set)) {
        ZelAnnoGetSelectedObject(owner.set, &record);
        seen.push_back(record.nPage);
    }
    EXPECT_THAT(seen, testing::ElementsAre(0, 1, 1));
}

// A page with a black square at (50,60)-(70,90); the object drawn over it must still cover the
// square after the page and the set are turned the same way.
TEST(AnnoTurning, ObjectsFollowThePageThroughTurnsAndFlips)
{
    imaging::PageImage page = imaging::PageImage::Create(400, 300, 24);
    // The square sits away from the centre, so each turn or flip takes it to a different place.
    for (int y = 60; y < 90; ++y)
        for (int x = 50; x < 70; ++x)
            page.SetPixelColor(x, y, imaging::MakeRgb(0, 0, 0));
    struct Case {
        const char* name;
        // The page function returns a new image, while the set function changes the set in place
        // and tells whether it did.
        imaging::PageImage (*page)(const imaging::PageImage&);
        int (*set)(ZelAnnoSet);
        int quarterTurnsShown; // for the upright content of the note
    };
    const Case cases[] = {
        { "rotate 90", imaging::Rotate90, ZelAnnoRotate90, 1 },
        { "rotate 180", imaging::Rotate180, ZelAnnoRotate180, 2 },
        { "rotate 270", imaging::Rotate270, ZelAnnoRotate270, 3 },
        { "flip horizontal", imaging::FlipHorizontal, ZelAnnoFlipHorizontal, 0 },
        { "flip vertical", imaging::FlipVertical, ZelAnnoFlipVertical, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOwner owner;
        ZelAnnoSetObjectType(owner.set, 6);
        // The box is 30 x 40 and leaves 5 pixels around the square on each side.
        Drag(owner.set, { 45, 55 }, { 75, 95 });
        ZelAnnoSetModified(owner.set, 0);
        ASSERT_TRUE(c.set(owner.set));
        EXPECT_TRUE(ZelAnnoIsModified(owner.set));
        const imaging::PageImage turned = c.page(page);
        ZelAnnoObjectRecord record;
        ASSERT_TRUE(ZelAnnoGetSelectedObject(owner.set, &record));
        // Gathers the box around all dark pixels of the turned page. This finds the square from
        // the image itself, without working out the turn a second time here.
        QRect feature;
        for (int y = 0; y < turned.Height(); ++y)
            for (int x = 0; x < turned.Width(); ++x)
                if (imaging::GreyOf(turned.PixelColor(x, y)) < 128)
                    feature |= QRect(x, y, 1, 1);
        ASSERT_FALSE(feature.isEmpty());
        EXPECT_TRUE(record.rcBounds.contains(QRectF(feature))) << record.rcBounds.x() << "," << record.rcBounds.y();
        // The area must stay at 1200, with 1 allowed for rounding. Without this check a box grown
        // over the whole page would pass the one above.
        EXPECT_LT(record.rcBounds.width() * record.rcBounds.height(), 30 * 40 + 1);
    }
}

TEST(AnnoTurning, TurnsTouchOnlyThePageShown)
{
    SetOwner owner;
    ZelAnnoSetObjectType(owner.set, 6);
    ZelAnnoSetPage(owner.set, 1);
    Drag(owner.set, { 10, 10 }, { 30, 20 });
    ZelAnnoSetPage(owner.set, 0);
    EXPECT_FALSE(ZelAnnoRotate90(owner.set)) << "page 0 holds no object";
    // The size is set again so that the checks below do not depend on what the refused turn did to
    // it.
    ZelAnnoSetImageSize(owner.set, 400, 300);
    ZelAnnoSetPage(owner.set, 1);
    ZelAnnoDeselectAll(owner.set);
    // The set holds one object, so the first step of the walk selects it. Its box must be as
    // drawn.
    ZelAnnoSelectNext(owner.set);
    ZelAnnoObjectRecord record;
    ZelAnnoGetSelectedObject(owner.set, &record);
    EXPECT_EQ(record.rcBounds, QRectF(10, 10, 20, 10));
}

TEST(AnnoTurning, ANoteReadsTheSameWayAfterAFullTurn)
{
    SetOwner owner;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    ZelAnnoSetFont(owner.set, font);
    ZelAnnoSetObjectType(owner.set, 2);
    Drag(owner.set, { 100, 100 }, { 220, 140 });
    // An L looks different after each quarter turn and each flip, so a wrong direction cannot go
    // unnoticed.
    ZelAnnoChar(owner.set, U'L');
    ZelAnnoDeselectAll(owner.set);
    const QImage before = Painted(owner.set);
    ZelAnnoRotate90(owner.set);
    const QImage sideways = Painted(owner.set);
    // Two quarter turns make a half turn, and the two flips together make another half turn, which
    // adds up to a full one.
    ZelAnnoRotate90(owner.set);
    ZelAnnoFlipHorizontal(owner.set);
    ZelAnnoFlipVertical(owner.set);
    // Shows that the turn changed the painting at all; otherwise the comparison below would also
    // pass for turns that do nothing.
    EXPECT_NE(sideways, before);
    EXPECT_EQ(Painted(owner.set), before) << "two turns and both flips bring the page back";
}

} // namespace
