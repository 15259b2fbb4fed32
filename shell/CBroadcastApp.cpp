/*
 * Defines the single application object and the two global folder strings.
 */
#include "shell/CBroadcastApp.h"

CBroadcastApp theApp;
std::string g_szDataFolder;
std::string g_szProgramFolder;

CBroadcastApp::CBroadcastApp() = default;
CBroadcastApp::~CBroadcastApp() = default;
