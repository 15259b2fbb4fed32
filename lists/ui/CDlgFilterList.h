#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgFilterList;
}

// Chooses the remove list a fax list is filtered against, in place or into a new list.
class CDlgFilterList : public QDialog {
    Q_OBJECT
public:
    CDlgFilterList(QWidget* parent, std::string faxList);
    ~CDlgFilterList() override;
    void accept() override;

    std::string m_strRemoveList;
    std::string m_strFaxList;
    bool m_bNewList = false;

private:
    std::unique_ptr<Ui::CDlgFilterList> m_ui;
};
