#pragma once

class CMainFrame;

// Puts the application object's own commands (File Open, the settings dialogs, Help and
// the information windows) into the main window.
void RegisterAppCommands(CMainFrame* frame);
