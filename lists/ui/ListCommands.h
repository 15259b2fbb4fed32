#pragma once

class CMainFrame;

// The main window's list commands: Manage Fax Lists, Manage Remove Lists, Combine,
// Subtract and Select Database Directory. The list windows are refused while an import runs.
void RegisterListCommands(CMainFrame* frame);
