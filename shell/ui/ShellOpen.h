#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>

class QWidget;

// Opens a web address, a mail address or a local page with the desktop's handler. Returns
// 0 on success or the failure code of the platform's shell it stands in for: 2 for a local
// file that does not exist, 31 when the desktop has no handler for it. Only http, https,
// mailto and local files are opened (a link text from the settings never starts a program).
int OpenWithShell(const QUrl& url);

// Shows the text of the table for a failure code (nothing for 0 or a code without text).
void ShowAboutLinkFailure(QWidget* parent, int code);
void ShowQuickStartFailure(QWidget* parent, int code);

// Opens a page of the program folder (a help topic, the quick-start page). When it is missing
// or no program can show it, says so with the quick-start texts and names the file, so the
// operator can open it by hand.
void OpenLocalPage(QWidget* parent, const QString& path, QMessageBox::Icon icon);
