#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgSubtractLists;
}

// Takes the contacts of a second fax list out of a first one, or leaves them out of a new list.
class CDlgSubtractLists : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSubtractLists(QWidget* parent);
    ~CDlgSubtractLists() override;
    // Runs the subtraction; the window ends only when it succeeded.
    void accept() override;

private:
    std::unique_ptr<Ui::CDlgSubtractLists> m_ui;
};
