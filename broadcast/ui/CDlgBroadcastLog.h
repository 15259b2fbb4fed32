#pragma once

#include <QString>
#include <memory>

#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgBroadcastLog;
}
class LogTableModel;

// A broadcast, success or phone-book test log shown as a table, which the operator sorts,
// thins out and saves under another name; the file itself is never changed.
class CDlgBroadcastLog : public CDlgCentered {
    Q_OBJECT
public:
    CDlgBroadcastLog(const QString& path, QWidget* parent);
    ~CDlgBroadcastLog() override;

    LogTableModel* Model() const { return m_model; }

private:
    void OnDelete();
    void OnSaveAs();

    std::unique_ptr<Ui::CDlgBroadcastLog> m_ui;
    QString m_szLogPath;
    bool m_bTestLog;
    LogTableModel* m_model = nullptr;
};

// Opens the viewer on the file (modal).
void ShowBroadcastLog(QWidget* parent, const QString& path);
