#pragma once

#include <string>

class CMainFrame;

// The main window's side of the fax printer: its socket served while the window lives, the
// conversion of documents the program cannot read itself (a waiting popup, the window
// disabled, one job after the other, none of it waiting on this thread), and the pages of a
// finished job opened as documents, with the broadcast setup when ports are open.
void StartFaxPrinterLink(CMainFrame* frame);
void StopFaxPrinterLink();

// The socket the jobs report to, while the link is up.
std::string FaxPrinterSocketPath();

// Opens the pages a group file names (only a group file of the spool's own jobs).
void OpenGroupFilePages(const std::string& groupFile);
