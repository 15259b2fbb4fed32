#pragma once

class CMainFrame;

// The main window's e-mail broadcasts: with [Broadcast] "Enable Email Broadcast" on and the
// mailbox set, timer 113 polls it every "Check Interval" minutes on a worker thread. Called again,
// it only restarts the timer.
void StartEmailLink(CMainFrame* frame);
