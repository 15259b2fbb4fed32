#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "lists/ListStore.h"
#include "lists/ui/ListMessageBoxes.h"

namespace Ui {
class CDlgManageRemoveLists;
}

// Every remove list with its real count: create, rename, delete, open, assign to a fax list
// and de-duplicate them. RmvLists.dbf stays open while it is shown.
class CDlgManageRemoveLists : public QDialog {
    Q_OBJECT
public:
    explicit CDlgManageRemoveLists(QWidget* parent);
    ~CDlgManageRemoveLists() override;

    // Creates the missing tables, repairs the store and opens the catalogue; false after the
    // message when the window cannot work.
    bool Open();
    void UpdateContactCount(const std::string& listName, int count);

    DBHANDLE m_hRmvLists = nullptr;

    void done(int result) override;

private:
    void FillWithRealCounts();
    void Relist(int column);
    void AddRow(const std::string& name, int count, int at);
    std::string SelectedList();
    void OnCreate();
    void OnRename();
    void OnDelete();
    void OnOpen();
    void OnAssign();
    void OnRemoveDuplicates();
    void CloseTable();

    std::unique_ptr<Ui::CDlgManageRemoveLists> m_ui;
    ListMessageBoxes m_messages;
    ListStore m_store;
};
