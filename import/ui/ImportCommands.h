#pragma once

class CMainFrame;

// The main window's import commands: Import Fax List and Import Remove List.
void RegisterImportCommands(CMainFrame* frame);
