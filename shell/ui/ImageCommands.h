#pragma once

class CMainFrame;

// The image window's commands on the main tool bar and keys, run on the active image document
// and its view; disabled while no image window is active.
void RegisterImageCommands(CMainFrame* frame);

// The Image menu of the image window, with its Rotate, Flip, Convert To and Clean submenus and
// the zoom entries, added to the frame's menu bar.
void AddImageMenu(CMainFrame* frame);
