#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class CDlgNewFaxList;
}

// Names a new fax list, with its comment and the remove list it is assigned to.
class CDlgNewFaxList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgNewFaxList(QWidget* parent, std::string proposedName);
    ~CDlgNewFaxList() override;
    void accept() override;

    std::string m_strName;
    std::string m_strComment;
    std::string m_strRemoveList;

private:
    std::unique_ptr<Ui::CDlgNewFaxList> m_ui;
};

struct NewListRequest;

// Today's proposed names ("New List DDMMYYYY", "New Remove List DDMMYYYY").
std::string TodaysFaxListName();
std::string TodaysRemoveListName();

// The new result list of a combine, subtract or filter, asked with this window.
std::optional<NewListRequest> AskForNewFaxList(QWidget* parent);
