/*
 * Opens the fax header dialog on templates stored in a temporary settings file, edits them with
 * synthetic keys, presses OK and reads the settings back. In the edit boxes a code such as %n
 * appears as a protected tag such as NAME, and saving turns the tag back into its code. The tests
 * therefore compare two forms of the same text, the shown one and the stored one. Settings have to
 * be written before the dialog is built, because it takes its templates from them at that point.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "broadcast/ui/CDlgFaxHeader.h"
#include "broadcast/ui/CDlgHeaderTexts.h"
#include "broadcast/ui/HeaderTemplateEdit.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "tests/support/TestEnv.h"

namespace {

class FaxHeaderDialogTest : public testing::Test {
protected:
    // Every test starts with no settings file and no message texts left from before, so defaults
    // and message counts depend on that test alone.
    void SetUp() override
    {
        theApp.m_szIniFile = TestTempRoot() + "/header-dialog.ini";
        std::remove(theApp.m_szIniFile.c_str());
        MessageBox::TakeShownTexts();
    }

    // Opens the dialog with the three stored templates and focuses the named part.
    void open(const char* left, const char* center, const char* right)
    {
        WriteIniString("Fax Header", "Left Position", left);
        WriteIniString("Fax Header", "Center Position", center);
        WriteIniString("Fax Header", "Right Position", right);
        // Assigning a new dialog destroys the one from an earlier call, which lets a test call
        // this repeatedly with other stored values.
        dlg = std::make_unique<CDlgFaxHeader>();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    HeaderTemplateEdit* part(const char* name) { return dlg->findChild<HeaderTemplateEdit*>(name); }

    // Puts the caret at position with nothing selected. textCursor() returns a copy, so the
    // changed cursor must be set back on the edit to take effect.
    void focusAt(HeaderTemplateEdit* edit, int position)
    {
        dlg->activateWindow();
        edit->setFocus();
        QTextCursor c = edit->textCursor();
        c.setPosition(position);
        edit->setTextCursor(c);
    }

    void pressOk() { QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton); }

    std::unique_ptr<CDlgFaxHeader> dlg;
};

TEST_F(FaxHeaderDialogTest, DefaultsShowTagsAndSaveUnchanged)
{
    std::remove(theApp.m_szIniFile.c_str());
    dlg = std::make_unique<CDlgFaxHeader>();
    EXPECT_EQ(dlg->windowTitle(), "Customize Fax Header");
    HeaderTemplateEdit* left = part("leftTemplateEdit");
    EXPECT_EQ(left->toPlainText(), "From: CSID To: FAXNUMBER");
    // "From: " fills positions 0 to 5 and the tag CSID 6 to 9. Position 6 is therefore protected,
    // while 10, the blank behind the tag, is not.
    EXPECT_FALSE(left->isProtected(0));
    EXPECT_TRUE(left->isProtected(6));
    EXPECT_FALSE(left->isProtected(10));
    EXPECT_EQ(part("rightTemplateEdit")->toPlainText(), "On: TIME12, LONGDATE");
    EXPECT_EQ(dlg->findChild<QSpinBox*>("heightSpinBox")->value(), 25);
    dlg->show();
    pressOk();
    // The tags go back to their codes, CSID to %s and FAXNUMBER to %f, although the dialog was
    // saved without an edit.
    EXPECT_EQ(ReadIniString("Fax Header", "Left Position", ""), "From: %s To: %f");
    EXPECT_EQ(ReadIniString("Fax Header", "Center Position", ""), "Page %c of %p");
    EXPECT_EQ(ReadIniString("Fax Header", "Right Position", ""), "On: %t, %D");
    EXPECT_EQ(ReadIniInt("Fax Header", "Height", 0), 25);
}

TEST_F(FaxHeaderDialogTest, TypedPercentSignsAreDoubled)
{
    open("", "", "x");
    focusAt(part("leftTemplateEdit"), 0);
    QTest::keyClicks(part("leftTemplateEdit"), "100% sure");
    focusAt(part("centerTemplateEdit"), 0);
    // Typing the characters of a code does not make a tag: the percent sign is doubled on saving,
    // so the text stays plain when it is read again.
    QTest::keyClicks(part("centerTemplateEdit"), "%f");
    pressOk();
    EXPECT_EQ(ReadIniString("Fax Header", "Left Position", ""), "100%% sure");
    EXPECT_EQ(ReadIniString("Fax Header", "Center Position", ""), "%%f");
}

TEST_F(FaxHeaderDialogTest, TagsCannotBeEditedOnlyDeletedWhole)
{
    // The stored %n is shown as NAME at positions 1 to 4, between the plain letters A at 0 and B
    // at 5.
    open("A%nB", "", "");
    HeaderTemplateEdit* left = part("leftTemplateEdit");
    ASSERT_EQ(left->toPlainText(), "ANAMEB");
    focusAt(left, 3); // inside NAME
    QTest::keyClicks(left, "x");
    QTest::keyClick(left, Qt::Key_Backspace);
    QTest::keyClick(left, Qt::Key_Delete);
    EXPECT_EQ(left->toPlainText(), "ANAMEB");
    focusAt(left, 5); // right behind the tag: typing is plain text
    QTest::keyClicks(left, "x");
    EXPECT_EQ(left->toPlainText(), "ANAMExB");
    EXPECT_FALSE(left->isProtected(5));
    QTest::keyClick(left, Qt::Key_A, Qt::ControlModifier); // all selected: deleting would cut the tag
    QTest::keyClick(left, Qt::Key_Delete);
    EXPECT_EQ(left->toPlainText(), "ANAMExB");

    // Position 2 lies inside the tag. Alt+D takes out all four letters at once, so ANAMExB becomes
    // AxB.
    focusAt(left, 2);
    QTest::keyClick(left, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(left->toPlainText(), "AxB");
    pressOk();
    EXPECT_EQ(ReadIniString("Fax Header", "Left Position", ""), "AxB");
}

TEST_F(FaxHeaderDialogTest, InsertRefusesSelectionAndTagsThenPicks)
{
    open("To: %n", "", "");
    HeaderTemplateEdit* left = part("leftTemplateEdit");
    focusAt(left, 0);
    // Moving the cursor from 0 to 2 with the anchor kept selects "To", which is enough for the
    // insertion to be refused.
    QTextCursor c = left->textCursor();
    c.setPosition(2, QTextCursor::KeepAnchor);
    left->setTextCursor(c);
    QTest::keyClick(left, Qt::Key_I, Qt::AltModifier);
    focusAt(left, 5); // on the tag
    QTest::keyClick(left, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(MessageBox::TakeShownTexts(), (QStringList{"Please do not select any text for insertion!",
                                                         "Please position the caret outside an automated header text!"}));
    EXPECT_EQ(left->toPlainText(), "To: NAME");

    bool pickerShown = false;
    // The picker blocks the key press that opens it, so its steps are queued first and run from
    // the picker's own event loop.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<CDlgHeaderTexts*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        pickerShown = true;
        auto* list = picker->findChild<QListWidget*>("codesListWidget");
        ASSERT_EQ(list->count(), 18);
        EXPECT_EQ(list->item(2)->text(), "Contact's Company");
        list->setCurrentRow(2);
        picker->accept();
    });
    focusAt(left, 4); // before the tag
    c = left->textCursor();
    // Position 3 lies between the colon and the blank, outside the tag that begins at 4.
    c.setPosition(3);
    left->setTextCursor(c);
    QTest::keyClick(left, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(pickerShown);
    EXPECT_EQ(left->toPlainText(), "To:COMPANY NAME");
    // The caret ends behind the inserted tag: 3 plus the seven letters of COMPANY is 10.
    EXPECT_EQ(left->textCursor().position(), 10);
    pressOk();
    EXPECT_EQ(ReadIniString("Fax Header", "Left Position", ""), "To:%y %n");
}

TEST_F(FaxHeaderDialogTest, HeightRange)
{
    WriteIniInt("Fax Header", "Height", 5);
    // The cases sit on both sides of each limit: 11 and 254 are accepted, 10 and 255 refused.
    struct Case {
        int height;
        bool accepted;
    } cases[] = {{254, true}, {255, false}, {10, false}, {11, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        open("a", "b", "c");
        // Only the first round still finds the stored 5; its accepted 254 then replaces it in the
        // settings.
        if (c.height == 254) {
            EXPECT_EQ(dlg->findChild<QSpinBox*>("heightSpinBox")->value(), 25); // stored 5 shows as 25
        }
        dlg->findChild<QSpinBox*>("heightSpinBox")->setValue(c.height);
        pressOk();
        // The range is judged when OK is pressed. A refused height leaves the dialog open with
        // exactly one message, an accepted one closes it silently.
        EXPECT_EQ(dlg->isVisible(), !c.accepted);
        EXPECT_EQ(MessageBox::TakeShownTexts().size(), c.accepted ? 0 : 1);
        if (c.accepted) {
            EXPECT_EQ(ReadIniInt("Fax Header", "Height", 0), c.height);
        }
    }
}

} // namespace
