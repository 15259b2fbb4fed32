#pragma once

class CMainFrame;

// The port commands of the Fax menu in the main window: Open (COM port and the board
// channels), Close, Abort, Disable and Port scheduling, with their enable rules.
void RegisterPortCommands(CMainFrame* frame);
