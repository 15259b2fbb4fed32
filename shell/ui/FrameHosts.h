#pragma once

class CMainFrame;

// Puts the main window in as what the broadcast engine and the port table need of the
// windows (timer, message boxes, progress, message pump, port list refresh).
void InstallFrameHosts(CMainFrame* frame);
void RemoveFrameHosts();
