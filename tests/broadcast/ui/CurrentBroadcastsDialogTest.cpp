// The current broadcasts window: refusals for the current broadcast, a waiting one deleted,
// another given new times through the reschedule dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "broadcast/BroadcastConfig.h"
#include "broadcast/FileIo.h"
#include "broadcast/QueueEdits.h"
#include "broadcast/ui/CDlgCurrentBroadcasts.h"
#include "broadcast/ui/CDlgReschedule.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "tests/broadcast/BroadcastTestEnv.h"
#include "tests/support/WidgetTest.h"

namespace {

// Adds one helper to the shared broadcast setup, so that the test can fill the window with
// broadcasts that differ only in their start and list names.
class CurrentBroadcastsDialogTest : public BroadcastTest {
protected:
    // Leaves a broadcast both on disk and in the queue, with its page and its configuration
    // written before it is queued. The text in lists later appears in the second column of the
    // window.
    CBroadcast* Queue(std::time_t start, const char* lists)
    {
        CBroadcast* b = MakeBroadcast(1, start);
        b->m_strListNames = lists;
        WriteDocumentPage(b);
        EXPECT_TRUE(WriteBroadcastConfig(*b));
        theApp.SaveBroadcastEntry(b);
        EXPECT_TRUE(EnqueueBroadcast(b));
        return b;
    }
};

// Types a date and time into five boxes whose object names are the prefix plus a fixed ending, so
// "start" reaches startMonthEdit to startMinuteEdit. The values must come in the order month, day,
// year, hour, minute, five of them. Each box is cleared first, because typed keys would otherwise
// join the old text.
void SetEdits(QWidget* dialog, const char* prefix, const QStringList& values)
{
    const char* names[] = { "MonthEdit", "DayEdit", "YearEdit", "HourEdit", "MinuteEdit" };
    for (int i = 0; i < 5; ++i) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(prefix) + QString::fromLatin1(names[i]));
        edit->clear();
        QTest::keyClicks(edit, values[i]);
    }
}

} // namespace

TEST_F(CurrentBroadcastsDialogTest, WaitingBroadcastsAreDeletedAndRescheduledTheCurrentOneIsNot)
{
    // One reading of the clock serves all three starts, which therefore lie exactly an hour apart
    // and rise in the order of queueing.
    const std::time_t now = std::time(nullptr);
    CBroadcast* current = Queue(now, "Clients");
    CBroadcast* doomed = Queue(now + 3600, "Old, Stale");
    CBroadcast* moved = Queue(now + 7200, "Prospects");
    MakeFirstQueuedCurrent();
    // The paths are copied now because the broadcast is deleted further down, and the checks after
    // that still need them.
    const std::string doomedFolder = doomed->m_strFolder, doomedPages = doomed->m_szDocPagesTif;
    const std::string movedFolder = moved->m_strFolder;
    MessageBox::SetTestMode(true);
    MessageBox::TakeShownTexts();

    CDlgCurrentBroadcasts dialog(nullptr);
    auto* list = dialog.findChild<QTreeWidget*>("broadcastList");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Current Broadcast"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Old, Stale"));
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("Waiting..."));
    // The first row is selected on opening, so the two clicks below act on the current broadcast
    // without any selection being made.
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    auto* remove = dialog.findChild<QPushButton*>("deleteButton");
    auto* reschedule = dialog.findChild<QPushButton*>("rescheduleButton");
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseClick(reschedule, Qt::LeftButton);
    EXPECT_EQ(MessageBox::TakeShownTexts(),
        (QStringList { "The selected broadcast cannot be deleted because it is active!",
            "The selected broadcast cannot be rescheduled because it is active!" }));
    EXPECT_EQ(list->topLevelItemCount(), 3);

    list->setCurrentItem(list->topLevelItem(1));
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_FALSE(FileExists(doomedPages));
    // Three broadcasts were saved, so the keys Log000 to Log002 are looked through; the deleted
    // folder may stand under none of them.
    for (int n = 0; n < 3; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "Log%03d", n);
        EXPECT_NE(ReadIniString("Saved Broadcasts", key, ""), doomedFolder);
    }

    // The moved broadcast gets a start of 29 February 2032 and no end; a bad date first.
    list->setCurrentItem(list->topLevelItem(1));
    // The steps for the dialog are set up before the click that opens it, since that click does
    // not return until the dialog has closed.
    QObject context;
    bool rescheduled = false;
    WhenModal<CDlgReschedule>(&context, [&](CDlgReschedule* r) {
        EXPECT_FALSE(r->findChild<QLineEdit*>("startYearEdit")->text().isEmpty());
        EXPECT_TRUE(r->findChild<QLineEdit*>("endYearEdit")->text().isEmpty());
        // 2031 is no leap year, so 29 February is refused and the dialog stays open. 2032 divides
        // by 4 and is accepted. The end boxes are left empty both times.
        SetEdits(r, "start", { "2", "29", "2031", "10", "30" });
        QTest::mouseClick(r->findChild<QPushButton*>("okButton"), Qt::LeftButton);
        EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList { "Invalid start date!" });
        SetEdits(r, "start", { "2", "29", "2032", "10", "30" });
        rescheduled = true;
        QTest::mouseClick(r->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(reschedule, Qt::LeftButton);
    ASSERT_TRUE(rescheduled);
    EXPECT_EQ(MessageBox::TakeShownTexts(), QStringList {});
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("02 29 2032 10:30"));
    // The configuration is read back from the folder, which shows that the new time reached the
    // disk and not just the list.
    const std::optional<BroadcastConfig> config = ReadBroadcastConfig(movedFolder);
    ASSERT_TRUE(config);
    std::tm tm {};
    const std::time_t stored = static_cast<std::time_t>(config->sendTime);
    localtime_r(&stored, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so 132 and 1 mean February 2032.
    EXPECT_EQ(tm.tm_year, 132);
    EXPECT_EQ(tm.tm_mon, 1);
    EXPECT_EQ(tm.tm_mday, 29);
    // The empty end boxes are stored as -1, which stands for no end.
    EXPECT_EQ(config->stopTime, -1);
    EXPECT_EQ(g_pCurrentBroadcast.load(), current);
    MessageBox::SetTestMode(false);
}
