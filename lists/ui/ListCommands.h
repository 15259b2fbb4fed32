#pragma once

class CMainFrame;

// The main window's list commands: Manage Fax Lists, Manage Remove Lists, Combine,
// Subtract, Select Database Directory and the two exports. They are refused while an import
// runs.
void RegisterListCommands(CMainFrame* frame);
