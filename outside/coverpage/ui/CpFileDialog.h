#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// File dialogs of the cover-page windows and of the editor program. Tests queue the answers
// in advance and read which dialogs were asked for; in test mode nothing is put on screen
// and a dialog without a queued answer is cancelled.
namespace CpFileDialog {

struct Options {
    QString title;
    QStringList filters; // "Cover Page  (*.cpg)"
    int filterIndex = 1; // 1-based, the filter chosen first
    QString defaultSuffix; // without the dot
    QString initialPath; // a file or a folder, or empty
    bool save = false;
    bool mustExist = true; // open dialogs: only an existing file
};

struct Result {
    QString path; // empty: cancelled
    int filterIndex = 0; // 1-based filter the operator chose
};

Result Run(QWidget* owner, const Options& options);

void SetTestMode(bool on);
void QueueAnswer(const Result& answer);
QList<Options> TakeShown();

} // namespace CpFileDialog
