#pragma once

class CMainFrame;

// The image window's commands on the main tool bar and keys, run on the active image document
// and its view; disabled while no image window is active.
void RegisterImageCommands(CMainFrame* frame);
