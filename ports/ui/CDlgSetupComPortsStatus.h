#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgSetupComPortsStatus;
}

// The small captionless window that tells what the opening of the chosen ports is doing;
// shown without taking the focus.
class CDlgSetupComPortsStatus : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSetupComPortsStatus(QWidget* parent = nullptr);
    ~CDlgSetupComPortsStatus() override;

    void SetStatusText(const QString& text);
    QString StatusText() const;

private:
    std::unique_ptr<Ui::CDlgSetupComPortsStatus> m_ui;
};
