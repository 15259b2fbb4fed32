#pragma once

#include <QDialog>
#include <string>

#include "lists/ListStore.h"
#include "lists/ui/ListMessageBoxes.h"

class DuplicateChooser;
class ListOperations;
struct ListRun;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the fax list and remove list management windows share: a tree with a list a row (its
// name first, its count second), the commands every list has, and the duplicate removal.
class ListManagerDialog : public QDialog {
    Q_OBJECT
public:
    // Shows a list's new count (the contacts window has written the table itself).
    void UpdateContactCount(const std::string& listName, int count);

    // The window's tables are closed as it closes.
    void done(int result) final;

protected:
    enum Column { kNameColumn, kCountColumn };

    // The widgets of the window's form that the shared commands use.
    struct ManagerWidgets {
        QTreeWidget* listView;
        QProgressBar* progressBar;
        QPushButton* okButton;
        QPushButton* cancelButton;
        QToolButton* helpButton;
        QPushButton* createButton;
        QPushButton* renameButton;
        QPushButton* deleteButton;
        QPushButton* openButton;
        QPushButton* duplicatesButton;
    };

    explicit ListManagerDialog(QWidget* parent);
    // Called once the form is set up: the column widths and the commands' buttons.
    void SetUpManager(const ManagerWidgets& widgets, int columns, const std::string& helpTopic,
        const std::string& duplicatesHelpTopic);

    // The selected list's name; empty after "Please select a list.".
    std::string SelectedList();
    QTreeWidgetItem* SelectedItem() const;
    // Sorted by name, the first row current and the tree given the focus.
    void SortAndSelectFirst();
    // The warnings for a new name the store refused; false for any other result.
    bool WarnRefusedName(ListResult result, const std::string& name);
    // After a deletion the store has done: the warning for files left behind, and the row goes.
    void RemoveDeletedRow(bool filesDeleted);

    virtual void Relist(int column) = 0;
    virtual void OnCreate() = 0;
    virtual void OnRename() = 0;
    virtual void OnDelete() = 0;
    virtual void OnOpen() = 0;
    // The duplicate pass over the named list of this window's kind.
    virtual ListRun RemoveDuplicatesOf(
        ListOperations& operations, const std::string& name, bool letMeChoose, DuplicateChooser* chooser)
        = 0;
    // Closes what the window keeps open; its destructor calls it too.
    virtual void CloseTables() = 0;

    ListMessageBoxes m_messages;
    ListStore m_store;
    QTreeWidget* m_listView = nullptr;

private:
    void OnRemoveDuplicates();

    QProgressBar* m_progressBar = nullptr;
    std::string m_duplicatesHelpTopic;
};
