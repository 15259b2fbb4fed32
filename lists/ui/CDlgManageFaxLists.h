#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "lists/ListStore.h"
#include "lists/ui/ListMessageBoxes.h"

class QTreeWidgetItem;
namespace Ui {
class CDlgManageFaxLists;
}

// Every fax list with its count, comment and remove list: create, rename, delete, open,
// filter and de-duplicate them. FaxLists.dbf and AssignList.dbf stay open while it is shown.
class CDlgManageFaxLists : public QDialog {
    Q_OBJECT
public:
    explicit CDlgManageFaxLists(QWidget* parent);
    ~CDlgManageFaxLists() override;

    // Creates the missing tables, repairs the store and opens the catalogues; false after
    // the message when the window cannot work.
    bool Open();
    // Shows a list's new count (the contacts window has written the table itself).
    void UpdateContactCount(const std::string& listName, int count);

    DBHANDLE m_hFaxLists = nullptr;
    DBHANDLE m_hAssignList = nullptr;

    void done(int result) override;

private:
    void FillInStoredOrder();
    void Relist(int column);
    void AddRow(const FaxListEntry& row, int at);
    std::string AssignedRemoveList(const std::string& faxList);
    // The selected list's name; empty after "Please select a list.".
    std::string SelectedList();
    void OnCreate();
    void OnRename();
    void OnDelete();
    void OnOpen();
    void OnFilter();
    void OnRemoveDuplicates();
    void CloseTables();

    std::unique_ptr<Ui::CDlgManageFaxLists> m_ui;
    ListMessageBoxes m_messages;
    ListStore m_store;
};
