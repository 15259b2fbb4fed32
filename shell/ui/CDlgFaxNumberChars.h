#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgFaxNumberChars;
}

// Which special characters fax numbers may hold ([Fax Number Format]).
class CDlgFaxNumberChars : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFaxNumberChars(QWidget* parent = nullptr);
    ~CDlgFaxNumberChars() override;

    void accept() override;

private:
    void resetDefaults();

    std::unique_ptr<Ui::CDlgFaxNumberChars> m_ui;
};
