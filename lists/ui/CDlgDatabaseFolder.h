#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDlgDatabaseFolder;
}

// Moves the list store to another folder: a new one gets the starter database, an existing
// one is kept or made new at the operator's word.
class CDlgDatabaseFolder : public QDialog {
    Q_OBJECT
public:
    explicit CDlgDatabaseFolder(QWidget* parent);
    ~CDlgDatabaseFolder() override;
    void accept() override;

private:
    void Browse();

    std::unique_ptr<Ui::CDlgDatabaseFolder> m_ui;
};
