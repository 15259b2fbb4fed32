#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class CDlgRemoveDuplicates;
}

// Asks before the records sharing a fax number are taken out of a list.
class CDlgRemoveDuplicates : public QDialog {
    Q_OBJECT
public:
    CDlgRemoveDuplicates(QWidget* parent, std::string listName, std::string helpTopic);
    ~CDlgRemoveDuplicates() override;
    void accept() override;

    bool m_bLetMeChoose = false;
    std::string m_strListName;

private:
    std::unique_ptr<Ui::CDlgRemoveDuplicates> m_ui;
};
