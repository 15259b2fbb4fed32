// The application's file prompt, which the main window and the image documents use.
#include <QApplication>

#include "shell/CBroadcastApp.h"
#include "shell/DocumentPaths.h"
#include "shell/SettingsStore.h"
#include "shell/ui/FileDialog.h"

// Runs the file dialog for opening and for saving and returns 1 for a choice, 0 for a cancel. The
// caller's fileName and filterIndex go in as the starting values and are overwritten only after a
// choice, so a cancel leaves both untouched. The dialog starts in the WorkDir setting, and the
// chosen path is handed to SaveWorkDir.
int CBroadcastApp::PromptFileName(
    std::string& fileName, const char* title, const char* filter, unsigned extraFlags, bool open, int* filterIndex)
{
    FileDialog::Request request;
    request.open = open;
    request.title = QString::fromUtf8(title ? title : "");
    request.filters = QString::fromStdString(DialogFiltersFromPairs(filter ? filter : ""));
    // Without an index from the caller the dialog starts with filter 1.
    request.filterIndex = filterIndex ? *filterIndex : 1;
    request.fileName = QString::fromStdString(fileName);
    request.initialFolder = QString::fromStdString(ReadIniString("StartUp", "WorkDir", ""));
    request.mustExist = (extraFlags & kFileMustExist) != 0;
    request.overwritePrompt = true;
    const std::optional<FileDialog::Answer> answer = FileDialog::Run(QApplication::activeWindow(), request);
    if (!answer)
        return 0;
    fileName = answer->path.toStdString();
    if (filterIndex)
        *filterIndex = answer->filterIndex;
    SaveWorkDir(fileName);
    return 1;
}
