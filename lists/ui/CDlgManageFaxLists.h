#pragma once

#include <memory>
#include <string>

#include "lists/ui/ListManagerDialog.h"

namespace Ui {
class CDlgManageFaxLists;
}

// Every fax list with its count, comment and remove list: create, rename, delete, open,
// filter and de-duplicate them. FaxLists.dbf and AssignList.dbf stay open while it is shown.
class CDlgManageFaxLists : public ListManagerDialog {
    Q_OBJECT
public:
    explicit CDlgManageFaxLists(QWidget* parent);
    ~CDlgManageFaxLists() override;

    // Creates the missing tables, repairs the store and opens the catalogues; false after
    // the message when the window cannot work.
    bool Open();

    DBHANDLE m_hFaxLists = nullptr;
    DBHANDLE m_hAssignList = nullptr;

private:
    void FillInStoredOrder();
    void Relist(int column) override;
    void AddRow(const FaxListEntry& row, int at);
    std::string AssignedRemoveList(const std::string& faxList);
    void OnCreate() override;
    void OnRename() override;
    void OnDelete() override;
    void OnOpen() override;
    void OnFilter();
    ListRun RemoveDuplicatesOf(
        ListOperations& operations, const std::string& name, bool letMeChoose, DuplicateChooser* chooser) override;
    void CloseTables() override;

    std::unique_ptr<Ui::CDlgManageFaxLists> m_ui;
};
