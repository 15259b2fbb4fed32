/*
 * Connects the import commands to the importer. Each handler passes a check that no import is
 * running and ends in RunImport, which raises the running flag, does the import and then carries
 * out a postponed close. Adding a log file first lets the operator choose the file and the kind of
 * list, and returns without an import if either dialog is cancelled.
 */
#include "import/ui/ImportCommands.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMetaObject>
#include <functional>
#include <utility>

#include "broadcast/ui/CDlgImportLogFile.h"

#include "import/ListImporter.h"
#include "import/ui/GuiImportUi.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/FieldHelpers.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"

namespace {

// One import at a time; the list commands, Exit and Send Broadcast look at the flag too.
void RunImport(CMainFrame* frame, ImportListKind kind, const std::string& logFile)
{
    // Raised before anything is shown, because the import handles events while it waits and
    // another command could arrive meanwhile.
    theApp.m_bImportRunning = true;
    {
        // The inner block destroys the importer first and then the ui it was given, both before
        // the flag falls.
        GuiImportUi ui(frame);
        ListImporter importer(kind, ui);
        // An empty name stands for the ordinary import commands, which pass no file.
        if (logFile.empty())
            importer.ImportFile();
        else
            importer.ImportLogFile(logFile);
    }
    // Has to fall before the close below is handled, since Exit looks at it. That close is queued,
    // so it runs from the event loop and not inside this function.
    theApp.m_bImportRunning = false;
    // A close the operator asked for during the import goes on now.
    if (std::exchange(theApp.m_bCloseAfterImport, false))
        QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

// Add Log File To List: a broadcast log chosen in the last broadcast's folder, its date shown,
// its contacts imported into the kind of list the operator picks.
void AddLogFileToList(CMainFrame* frame)
{
    FileDialog::Request request;
    request.initialFolder = QString::fromStdString(ReadIniString("Saved Last Broadcasts", "Save", ""));
    request.fileName = QStringLiteral("*.log");
    request.filters = QStringLiteral("Log files (*.log);;All files (*)");
    request.mustExist = true;
    std::optional<FileDialog::Answer> answer = FileDialog::Run(frame, request);
    if (!answer)
        return;
    const QFileInfo file(answer->path);
    const QDateTime changed = file.lastModified();
    // The stored buffer serves the date first and the time afterwards, so each must be converted
    // for display before the next is made. Both display texts start empty and so are valid strings
    // from the outset.
    char stored[11], date[16] = "", time[16] = "";
    MakeDateDDMMYYYY(changed.date().year(), changed.date().month(), changed.date().day(), stored);
    DateToDisplay(stored, date, ReadIniInt("Date_Format", "Date", 1));
    MakeTimeHHMM(changed.time().hour(), changed.time().minute(), stored);
    TimeToDisplay(stored, time, ReadIniInt("Date_Format", "Time", 1));
    // An empty log stops here, before the operator is asked for a target.
    if (file.size() == 0) {
        MessageBox::Show(frame, QStringLiteral("The selected log file is empty.\nDate: %1\nTime: %2").arg(date, time),
            QMessageBox::Warning);
        return;
    }
    CDlgImportLogFile target(QString::fromUtf8(date), QString::fromUtf8(time), frame);
    if (target.exec() != QDialog::Accepted)
        return;
    // Target 1 is the fax list; any other value means the remove list.
    RunImport(frame, target.m_nTarget == 1 ? ImportListKind::FaxList : ImportListKind::RemoveList,
        answer->path.toStdString());
}

} // namespace

void RegisterImportCommands(CMainFrame* frame)
{
    using namespace cmd;
    const auto always = [] { return true; };
    // The flag is tested at each call, not at registration, and a command given during an import
    // is dropped without a message. Frame and command are captured by value because the handler
    // outlives this function.
    auto unlessImporting = [frame](std::function<void(CMainFrame*)> command) {
        return [frame, command] {
            if (!theApp.m_bImportRunning)
                command(frame);
        };
    };
    frame->SetCommandHandler(ImportFaxList,
        { unlessImporting([](CMainFrame* f) { RunImport(f, ImportListKind::FaxList, {}); }), always, {}, {} });
    frame->SetCommandHandler(ImportRemoveList,
        { unlessImporting([](CMainFrame* f) { RunImport(f, ImportListKind::RemoveList, {}); }), always, {}, {} });
    frame->SetCommandHandler(AddLogToList, { unlessImporting(AddLogFileToList), always, {}, {} });
}
