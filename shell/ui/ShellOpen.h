#pragma once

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
