#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgSystemInfo;
}

// The version texts of the layers the program works through.
class CDlgSystemInfo : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSystemInfo(QWidget* parent = nullptr);
    ~CDlgSystemInfo() override;

private:
    std::unique_ptr<Ui::CDlgSystemInfo> m_ui;
};
