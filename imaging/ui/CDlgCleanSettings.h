#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgCleanSettings;
}

// Clean Image Settings: the percents of the slow and the fast clean, kept in the program ini.
class CDlgCleanSettings : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCleanSettings(QWidget* parent = nullptr);
    ~CDlgCleanSettings() override;
    void accept() override;

private:
    std::unique_ptr<Ui::CDlgCleanSettings> m_ui;
};
