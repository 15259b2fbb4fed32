#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgCombineLists;
}

// Adds the contacts of a second fax list to a first one or to a new list.
class CDlgCombineLists : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCombineLists(QWidget* parent);
    ~CDlgCombineLists() override;
    // Runs the combination; the window ends only when it succeeded.
    void accept() override;

private:
    std::unique_ptr<Ui::CDlgCombineLists> m_ui;
};
