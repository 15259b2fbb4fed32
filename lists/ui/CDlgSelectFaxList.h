#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgSelectFaxList;
}

// Chooses the fax list a remove list is assigned to.
class CDlgSelectFaxList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSelectFaxList(QWidget* parent);
    ~CDlgSelectFaxList() override;
    void accept() override;

    std::string m_strFaxList;

private:
    std::unique_ptr<Ui::CDlgSelectFaxList> m_ui;
};
