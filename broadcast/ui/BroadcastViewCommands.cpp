/*
 * Adds the commands that look at broadcast results: log viewers, log merging, the schedule,
 * statistics and the phone-book test. Log commands work out or ask for a path and pass it to
 * ShowBroadcastLog; other commands open a modal dialog on the stack. Where the running broadcast
 * is involved, its lock is taken through WaitWithMessagePump, so the user interface keeps handling
 * messages while it waits. The current broadcast can change during that wait, which is why its
 * serial is checked again before it is used.
 */
#include "broadcast/ui/BroadcastViewCommands.h"

#include <QFileInfo>

#include "broadcast/BroadcastHost.h"
#include "broadcast/BroadcastQueue.h"
#include "broadcast/QueueEdits.h"
#include "broadcast/SchedulerThreads.h"
#include "broadcast/ui/CDlgBroadcastLog.h"
#include "broadcast/ui/CDlgBroadcastStatistics.h"
#include "broadcast/ui/CDlgCurrentBroadcasts.h"
#include "broadcast/ui/CDlgMergeLogs.h"
#include "broadcast/ui/CDlgTestPhoneBook.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"

namespace {

// Empty when no folder has been saved, which callers have to test before they build a path from
// it.
QString LastBroadcastFolder()
{
    return QString::fromStdString(ReadIniString("Saved Last Broadcasts", "Save", ""));
}

void OnLoadLastBroadcastLog(CMainFrame* frame)
{
    const QString path = LastBroadcastFolder() + QStringLiteral("/broadcast.log");
    // The folder is tested as well as the file: an empty folder would turn the path into
    // "/broadcast.log" at the root of the disk.
    if (LastBroadcastFolder().isEmpty() || !QFileInfo(path).isReadable()) {
        MessageBox::Show(frame, QStringLiteral("The Broadcast.log file does not exist!"));
        return;
    }
    ShowBroadcastLog(frame, path);
}

void OnLoadBroadcastLog(CMainFrame* frame)
{
    FileDialog::Request request;
    // An empty folder does no harm here, since it is only where the file dialog begins.
    request.initialFolder = LastBroadcastFolder();
    request.fileName = QStringLiteral("*.log");
    request.filters = QStringLiteral("Log files (*.log);;All files (*)");
    request.mustExist = true;
    if (const auto answer = FileDialog::Run(frame, request))
        ShowBroadcastLog(frame, answer->path);
}

void OnLoadLastTestLog(CMainFrame* frame)
{
    const QString path = QString::fromStdString(g_szDataFolder) + QStringLiteral("/TestPhoneBook/TestPhoneBook.log");
    // The log sits at a fixed place under the data folder, so a missing file is taken to mean that
    // no test has been run.
    if (!QFileInfo::exists(path)) {
        MessageBox::Show(frame, QStringLiteral("The phone book wasn't be tested yet."), QMessageBox::Information);
        return;
    }
    ShowBroadcastLog(frame, path);
}

// Shows or hides the current broadcast's port statistics window, as the flag now says.
void OnPortStatistics()
{
    // The flag flips before the current broadcast is looked up, so the choice is kept even if the
    // broadcast has just ended.
    theApp.m_bPortStatsVisible = !theApp.m_bPortStatsVisible;
    const CurrentBroadcastRef ref = CurrentBroadcast();
    if (!ref.broadcast)
        return;
    // The -1 asks for no time limit, so the lock is held when this returns and the unlock below is
    // right without testing the result.
    WaitWithMessagePump(*ref.mutex, -1);
    // The broadcast may have ended while this waited, so its pointer is used only after the serial
    // still matches. The window may also not exist, hence the null test.
    if (IsCurrentBroadcast(ref.serial) && ref.broadcast->m_pStatDoc)
        ref.broadcast->m_pStatDoc->ShowFrame(theApp.m_bPortStatsVisible);
    // Unlocked on both outcomes of the test; ref shares ownership of the mutex, so it is still
    // there even if the broadcast is gone.
    ref.mutex->unlock();
}

} // namespace

void RegisterBroadcastViewCommands(CMainFrame* frame)
{
    using namespace cmd;
    const auto always = [] { return true; };
    frame->SetCommandHandler(LoadLastLog, { [frame] { OnLoadLastBroadcastLog(frame); }, always, {}, {} });
    frame->SetCommandHandler(LoadLog, { [frame] { OnLoadBroadcastLog(frame); }, always, {}, {} });
    frame->SetCommandHandler(LoadTestLog, { [frame] { OnLoadLastTestLog(frame); }, always, {}, {} });
    frame->SetCommandHandler(MergeLogs,
        { [frame] {
             CDlgMergeLogs dialog(frame);
             dialog.exec();
         },
            always, {}, {} });
    // Available only while the queue has rows, so the dialog is not opened from the menu on an
    // empty list.
    frame->SetCommandHandler(ScheduledBroadcasts,
        { [frame] {
             CDlgCurrentBroadcasts dialog(frame);
             dialog.exec();
         },
            [] { return !QueuedBroadcastRows().empty(); }, {}, {} });
    frame->SetCommandHandler(PortStatistics,
        { OnPortStatistics, [] { return g_pCurrentBroadcast.load() != nullptr; },
            [] { return theApp.m_bPortStatsVisible; }, {} });
    frame->SetCommandHandler(Statistics,
        { [frame] {
             FlushCurrentBroadcastLog(); // the running broadcast's lines are counted as they stand
             CDlgBroadcastStatistics dialog(frame);
             dialog.exec();
         },
            always, {}, {} });
    frame->SetCommandHandler(TestPhoneBook,
        { [frame] {
             CDlgTestPhoneBook dialog(frame);
             dialog.exec();
         },
            always, {}, {} });
}
