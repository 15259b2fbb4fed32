#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgMergeLogs;
}

// Merges the listed log files into one destination, appended to it or over it.
class CDlgMergeLogs : public CDlgCentered {
    Q_OBJECT
public:
    explicit CDlgMergeLogs(QWidget* parent);
    ~CDlgMergeLogs() override;

    void accept() override;

    int m_bAppend = 0; // 1 append to the destination, 0 overwrite it

protected:
    // The Delete key in the source list removes its selected entries.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    QString Shown(const QString& path) const;

    std::unique_ptr<Ui::CDlgMergeLogs> m_ui;
    QString m_destination; // the real path; the edit shows its short form
};

// The destination chooser of the merge: a save dialog that adds ".log" and asks whether an
// existing file is appended to or overwritten. Nothing when the operator cancelled.
struct LogFileChoice {
    QString path;
    bool append = false;
};
std::optional<LogFileChoice> CLogFileDialog(QWidget* parent);
