#pragma once

class CMainFrame;
class CImgDoc;

// The application's broadcast commands in the main window: Send Broadcast, cover page only, a
// text file, the default cover page, stop, resend, resume and the fax header; and the
// engine's hooks that need this layer (the calling-card dial string).
void RegisterBroadcastCommands(CMainFrame* frame);

// Runs the broadcast setup dialog for the document (null: cover page only).
void RunBroadcastSetup(CMainFrame* frame, CImgDoc* doc);
