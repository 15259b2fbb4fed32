#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgDeleteList;
}

// Asks before a fax list or a remove list is deleted.
class CDlgDeleteList : public QDialog {
    Q_OBJECT
public:
    CDlgDeleteList(QWidget* parent, std::string name);
    ~CDlgDeleteList() override;
    void accept() override;

    std::string m_strName;

private:
    std::unique_ptr<Ui::CDlgDeleteList> m_ui;
};
