#pragma once

#include <memory>
#include <string>

#include "lists/ui/ListManagerDialog.h"

namespace Ui {
class CDlgManageRemoveLists;
}

// Every remove list with its real count: create, rename, delete, open, assign to a fax list
// and de-duplicate them. RmvLists.dbf stays open while it is shown.
class CDlgManageRemoveLists : public ListManagerDialog {
    Q_OBJECT
public:
    explicit CDlgManageRemoveLists(QWidget* parent);
    ~CDlgManageRemoveLists() override;

    // Creates the missing tables, repairs the store and opens the catalogue; false after the
    // message when the window cannot work.
    bool Open();

    DBHANDLE m_hRmvLists = nullptr;

private:
    void FillWithRealCounts();
    void Relist(int column) override;
    void AddRow(const std::string& name, int count, int at);
    void OnCreate() override;
    void OnRename() override;
    void OnDelete() override;
    void OnOpen() override;
    void OnAssign();
    ListRun RemoveDuplicatesOf(
        ListOperations& operations, const std::string& name, bool letMeChoose, DuplicateChooser* chooser) override;
    void CloseTables() override;

    std::unique_ptr<Ui::CDlgManageRemoveLists> m_ui;
};
