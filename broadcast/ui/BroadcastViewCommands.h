#pragma once

class CMainFrame;

// The main window's commands that show what broadcasts did: the log viewer on the last
// broadcast's log, a chosen log or the last phone-book test's log, and log merging.
void RegisterBroadcastViewCommands(CMainFrame* frame);
