#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Every file dialog of the programs goes through here, so that a test can answer them in
// advance and read what was asked. In test mode no dialog is ever put on screen.
namespace FileDialog {

struct Request {
    bool open = true; // open (true) or save dialog
    QString title;
    QString filters; // "Description (*.a *.b);;..."
    int filterIndex = 1; // 1 = the first filter
    QString initialFolder;
    QString fileName;
    bool mustExist = false;
    bool overwritePrompt = false;
};

struct Answer {
    QString path;
    int filterIndex = 1;
};

// The chosen file, or nothing when the operator cancelled.
std::optional<Answer> Run(QWidget* parent, const Request& request);

// An open dialog that takes several existing files; a test's queued answer gives one.
std::optional<QStringList> RunForFiles(QWidget* parent, const Request& request);

// Tests: dialogs are recorded instead of shown and take the queued answers in order
// (nothing = Cancel); with no queued answer the dialog is cancelled.
void SetTestMode(bool on);
void QueueAnswer(std::optional<Answer> answer);
QList<Request> TakeRequests();

} // namespace FileDialog
