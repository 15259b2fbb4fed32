#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lists/ContactRows.h"
#include "lists/ContactsFeedback.h"
#include "outside/listdb/ListDatabase.h"

class ContactTable;

// What the window that opens a contacts window lends it: its open catalogue (FaxLists.dbf
// or RmvLists.dbf), for fax lists its open AssignList.dbf, and the display of a list's count.
struct ContactsOwner {
    DBHANDLE catalogue = nullptr;
    DBHANDLE assignList = nullptr;
    std::function<void(const std::string& listName, int count)> updateContactCount;
};

// Outcome of storing a contact typed into an Add dialog.
enum class AddOutcome { Stored = 0, AlreadyStored = 1, Failed = 3 };

// The contacts of one fax list or remove list as its window shows them, and the window's
// commands: add, edit, delete, search and the F3 walk, sorting by a column, copy and move
// to another list, and copy into the fax list's assigned remove list. Each row keeps the
// number of the record it shows; rows are never looked up again by their texts.
class ContactsModel {
public:
    // tableFile: the file name the catalogue row holds (list name + ".PHB" or ".DBF").
    ContactsModel(ContactListKind kind, std::string databaseFolder, std::string listName, std::string tableFile,
        ContactsOwner owner, DisplayForms forms, ContactsFeedback& feedback);
    ~ContactsModel();

    ContactListKind Kind() const { return m_kind; }
    const std::string& ListName() const { return m_listName; }
    const DisplayForms& Forms() const { return m_forms; }
    // "[<folder><file>]", extension included.
    std::string Caption() const;

    // Opens the list and reads every contact into the rows. False after a failure that ends
    // the program (its message shown).
    bool Open();
    // Closes the list; the record count read at closing (also when it could not be read: 0).
    int Close();
    bool IsOpen() const;

    void SetObserver(ContactRowsObserver* observer) { m_observer = observer; }
    int RowCount() const { return int(m_rows.size()); }
    std::string_view Cell(int row, int column) const;
    ContactCells Row(int row) const;
    int RecordNumber(int row) const { return m_rows[size_t(row)].recno; }

    // Stores a contact of the Add dialog (its editable columns) and puts its row at the top.
    AddOutcome AddContact(const ContactCells& fields);

    void Edit();
    void Delete();
    void Search();
    void FindNext(); // F3
    void CopyToList();
    void MoveToList();
    void CopyToAssignedRemoveList(); // fax lists only

    // Heading clicks: ignored above 10,000 rows; the same column twice reverses.
    bool CanSortByHeader() const;
    void SortByHeader(int column);
    // Sorts rows low..high (high -1: the last) by the texts of one column; false when the
    // column does not exist or the range holds fewer than two rows.
    bool SortItems(int column, bool ascending, int low, int high);
    int SortColumn() const { return m_nSortColumn; }
    bool SortAscending() const { return m_bAscending; }

private:
    struct Row_ {
        int recno;
        std::string packed; // the cells, each ended by '\0'
    };

    bool Fill();
    bool Refill();
    void InsertRow(int at, int recno, const ContactCells& cells);
    void RemoveRow(int row);
    // Packs the list and gives every row the number its record has after the pack.
    void PackAndRenumber();
    bool DeleteRecordOfRow(int row);
    void CopyOrMove(bool move);
    bool ReadCatalogueRow(DBHANDLE catalogue, const std::string& name, std::string* path);
    void WriteDestinationCount(const std::string& name, int count);
    void Fatal(const std::string& text, NoticeIcon icon = NoticeIcon::None);
    std::string TablePath() const;
    std::string CatalogueFile() const;

    ContactListKind m_kind;
    std::string m_folder;
    std::string m_listName;
    std::string m_tableFile;
    ContactsOwner m_owner;
    DisplayForms m_forms;
    ContactsFeedback& m_feedback;
    ContactRowsObserver* m_observer = nullptr;
    std::unique_ptr<ContactTable> m_table;
    std::vector<Row_> m_rows;
    std::vector<int> m_deletedSlots; // records deleted and not yet packed away
    int m_nFindPos = 0;
    int m_nSortColumn = -1;
    bool m_bAscending = true;
};
