#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgRenameFaxList;
}

// The new name and comment of a fax list; the rename itself tests the name.
class CDlgRenameFaxList : public QDialog {
    Q_OBJECT
public:
    CDlgRenameFaxList(QWidget* parent, std::string name, std::string comment);
    ~CDlgRenameFaxList() override;
    void accept() override;

    std::string m_strName;
    std::string m_strComment;

private:
    std::unique_ptr<Ui::CDlgRenameFaxList> m_ui;
};
