/*
 * Checks filling in a cover page by mouse and keyboard: FocusAt chooses the field, then FillText
 * and FillKey edit it at the caret. Focus and caret live in the document passed to each call, so
 * the steps of a test build on one another. The boolean results tell whether text changed, not
 * whether a key did anything.
 */
#include <gmock/gmock.h>

#include "outside/coverpage/CpFillEditing.h"
#include "tests/outside/coverpage/CpTestTemplates.h"

using namespace coverpage;

namespace {

// The tests address objects by position: 0 is a label, 1 a one-line field, 2 a multi-line field.
struct FillFixture : testing::Test {
    FillFixture()
    {
        CpObject label;
        label.type = CpObjectType::Label;
        label.rect = QRect(0, 0, 850, 50);
        label.text = QStringLiteral("FAX");
        doc.tpl.objects.push_back(label);
        doc.tpl.objects.push_back(MakeField(5, QRect(100, 100, 400, 40)));
        CpObject notes = MakeField(10, QRect(100, 200, 400, 200));
        notes.multiline = true;
        doc.tpl.objects.push_back(notes);
    }
    const QString& Text(int i) const { return doc.tpl.objects[size_t(i)].text; }
    ZelCpDocument doc;
};

} // namespace

TEST_F(FillFixture, ClickingAFieldPutsTheCaretThereAndTypingFillsIt)
{
    EXPECT_EQ(FocusAt(doc, QPoint(120, 110)), 1);
    EXPECT_TRUE(FillText(doc, QStringLiteral("Ann")));
    EXPECT_FALSE(FillText(doc, QStringLiteral("\x01\x1b")));
    EXPECT_EQ(Text(1), QStringLiteral("Ann"));
    // From Ann, Backspace leaves An, Home and J make JAn, Left puts the caret before the J and
    // Delete takes it away, leaving An.
    EXPECT_TRUE(FillKey(doc, Qt::Key_Backspace, false));
    FillKey(doc, Qt::Key_Home, false);
    EXPECT_TRUE(FillText(doc, QStringLiteral("J")));
    EXPECT_FALSE(FillKey(doc, Qt::Key_Left, false));
    EXPECT_TRUE(FillKey(doc, Qt::Key_Delete, false));
    EXPECT_EQ(Text(1), QStringLiteral("An"));
}

TEST_F(FillFixture, ClickingOutsideAFieldTakesTheCaretAway)
{
    FocusAt(doc, QPoint(120, 110));
    EXPECT_EQ(FocusAt(doc, QPoint(10, 10)), 0) << "the label is hit";
    EXPECT_FALSE(FillText(doc, QStringLiteral("x")));
    EXPECT_EQ(FocusAt(doc, QPoint(800, 1000)), -1);
    EXPECT_EQ(Text(0), QStringLiteral("FAX"));
}

TEST_F(FillFixture, ReturnBreaksLinesOnlyInMultiLineFields)
{
    FocusAt(doc, QPoint(120, 110));
    EXPECT_FALSE(FillKey(doc, Qt::Key_Return, false));
    EXPECT_EQ(doc.focused, 2) << "Return moves on from a one-line field";
    FillText(doc, QStringLiteral("a"));
    EXPECT_TRUE(FillKey(doc, Qt::Key_Return, false));
    FillText(doc, QStringLiteral("b"));
    EXPECT_EQ(Text(2), QStringLiteral("a\nb"));
    EXPECT_TRUE(Text(1).isEmpty());
}

TEST_F(FillFixture, TabCyclesThroughTheFieldsOnly)
{
    // Tab goes to 1, then 2, then wraps to 1 past the label; with the last argument true it wraps
    // backwards to 2.
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        FillKey(doc, Qt::Key_Tab, false);
        order.push_back(doc.focused);
    }
    EXPECT_THAT(order, testing::ElementsAre(1, 2, 1));
    FillKey(doc, Qt::Key_Tab, true);
    EXPECT_EQ(doc.focused, 2);
}

TEST_F(FillFixture, TextNeverGrowsPastTheBuffer)
{
    FocusAt(doc, QPoint(120, 110));
    EXPECT_TRUE(FillText(doc, QString(kMaxTextChars - 1, QLatin1Char('x'))));
    EXPECT_TRUE(FillText(doc, QStringLiteral("y")));
    EXPECT_FALSE(FillText(doc, QStringLiteral("z")));
    EXPECT_EQ(Text(1).size(), kMaxTextChars);
    // Characters of several bytes count by their bytes.
    doc.tpl.objects[1].text.clear();
    // The text was cleared directly, so the caret has to be reset by hand.
    doc.caret = 0;
    EXPECT_TRUE(FillText(doc, QString(2000, QChar(0x00E9))));
    // The 2000 characters take 4000 bytes in UTF-8; 48 more would make 4096, and the insertion is
    // refused whole rather than cut.
    EXPECT_FALSE(FillText(doc, QString(48, QChar(0x00E9))));
    EXPECT_EQ(Text(1).size(), 2000);
}
