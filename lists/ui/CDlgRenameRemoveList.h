#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgRenameRemoveList;
}

// The new name of a remove list; the rename itself tests it.
class CDlgRenameRemoveList : public QDialog {
    Q_OBJECT
public:
    CDlgRenameRemoveList(QWidget* parent, std::string name);
    ~CDlgRenameRemoveList() override;
    void accept() override;

    std::string m_strName;

private:
    std::unique_ptr<Ui::CDlgRenameRemoveList> m_ui;
};
