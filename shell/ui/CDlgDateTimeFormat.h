#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgDateTimeFormat;
}

// The display order of dates and the clock of times ([Date_Format]).
class CDlgDateTimeFormat : public QDialog {
    Q_OBJECT
public:
    explicit CDlgDateTimeFormat(QWidget* parent = nullptr);
    ~CDlgDateTimeFormat() override;

    void accept() override;

private:
    std::unique_ptr<Ui::CDlgDateTimeFormat> m_ui;
};
