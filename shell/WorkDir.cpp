/*
 * Keeps the folder of a chosen file in the program ini.
 */
#include "shell/CBroadcastApp.h"
#include "shell/DocumentPaths.h"
#include "shell/SettingsStore.h"

void CBroadcastApp::SaveWorkDir(const std::string& chosenPath)
{
    WriteIniString("StartUp", "WorkDir", WorkDirOf(chosenPath));
}
