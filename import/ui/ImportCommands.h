#pragma once

class CMainFrame;

// The main window's import commands: Import Fax List, Import Remove List and Add Log File
// To List.
void RegisterImportCommands(CMainFrame* frame);
