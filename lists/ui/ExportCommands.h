#pragma once

class CMainFrame;

// Puts the list export commands into the main window.
void RegisterListExportCommands(CMainFrame* frame);
