/*
 * Runs the save dialog for the application and passes the choice back through the reference
 * parameters, which stay untouched on cancel.
 */
#include <QList>
#include <QMdiArea>

#include "imaging/ui/CSaveImageDialog.h"
#include "imaging/ui/ImageHost.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"

int CBroadcastApp::PromptSaveImageName(std::string& fileName, const char* title, const std::vector<int>& saveTypes,
    bool append, int& jpegQuality, int& saveType)
{
    ImageHost* host = GetImageHost();
    CSaveImageDialog dialog(append, QList<int>(saveTypes.begin(), saveTypes.end()), saveType,
        host && host->MdiArea() ? host->MdiArea()->window() : nullptr);
    dialog.setWindowTitle(QString::fromUtf8(title));
    const std::string folder = ReadIniString("StartUp", "WorkDir", "");
    if (!folder.empty())
        dialog.setDirectory(QString::fromStdString(folder));
    // Selected after the start folder is set, so a name with an absolute path moves the dialog to
    // its own folder.
    if (!fileName.empty())
        dialog.selectFile(QString::fromStdString(fileName));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    fileName = dialog.m_fileName.toStdString();
    saveType = dialog.m_nSaveType;
    // For other types the caller's jpegQuality is left as it was.
    if (saveType == 9)
        jpegQuality = dialog.m_nLossRatio;
    SaveWorkDir(fileName);
    return 1;
}
