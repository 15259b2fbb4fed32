#pragma once

class CMainFrame;
class CImgDoc;

// The application's broadcast commands in the main window: Send Broadcast, cover page only, a
// text file, the default cover page, stop, resend, resume, the fax header and the web pages;
// and the engine's hook that needs this layer (the calling-card dial string).
void RegisterBroadcastCommands(CMainFrame* frame);

// Runs the broadcast setup dialog for the document (null: cover page only).
void RunBroadcastSetup(CMainFrame* frame, CImgDoc* doc);
