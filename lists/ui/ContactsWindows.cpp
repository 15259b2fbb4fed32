/*
 * Runs the contacts window of one list, from lookup to final count. OpenContacts completes the
 * owner's table handles through BorrowedTables, finds the list's file in the catalogue, runs the
 * window for that kind, then writes the count back and reports it to the owner. The lookup, the
 * window and WriteCount share the handles held in the owner copy. Tables opened here are closed on
 * return, while lent ones stay open.
 */
#include "lists/ui/ContactsWindows.h"

#include "lists/ListFiles.h"
#include "lists/RecordFields.h"
#include "lists/ui/CDlgListContacts.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"

namespace {

// Tables the window needs and the owner did not lend, open for the window's run.
class BorrowedTables {
public:
    // Puts the handles it opens straight into owner, which must therefore outlive this object. The
    // m_own flags mark what was opened here; a failed open leaves its flag false, so the
    // destructor does not close it.
    BorrowedTables(ContactListKind kind, ContactsOwner& owner)
        : m_kind(kind)
        , m_owner(owner)
    {
        const std::string& folder = theApp.m_szDatabaseFolder;
        int error = 0;
        if (!owner.catalogue) {
            owner.catalogue = kind == ContactListKind::FaxList
                ? FaxListsDatabase_Open((folder + kFaxListsFile).c_str(), &error)
                : RemoveLists_DatabaseOpen((folder + kRemoveListsFile).c_str(), &error, "LISTNAME");
            m_ownCatalogue = owner.catalogue != nullptr;
        }
        if (kind == ContactListKind::FaxList && !owner.assignList) {
            owner.assignList = AssignList_DatabaseOpen((folder + kAssignListFile).c_str(), &error, "A_FAXLIST");
            m_ownAssignList = owner.assignList != nullptr;
        }
    }
    ~BorrowedTables()
    {
        // The kind given to Database_Close has to match the table that was opened.
        if (m_ownCatalogue)
            Database_Close(m_owner.catalogue, m_kind == ContactListKind::FaxList ? kKindFaxLists : kKindRemoveLists);
        if (m_ownAssignList)
            Database_Close(m_owner.assignList, kKindAssignList);
    }

private:
    ContactListKind m_kind;
    ContactsOwner& m_owner;
    bool m_ownCatalogue = false;
    bool m_ownAssignList = false;
};

// The catalogue row's file name of the list, or nothing.
std::optional<std::string> TableFileOf(ContactListKind kind, DBHANDLE catalogue, const std::string& listName)
{
    if (kind == ContactListKind::FaxList) {
        FaxListEntry row;
        const int recno = FaxLists_SearchListName(catalogue, listName.c_str());
        // Record number 0 means the name was not found; a row that cannot be read is treated the
        // same way.
        if (recno == 0 || FaxLists_GetItem(catalogue, recno, &row) != kListDbOk)
            return std::nullopt;
        return std::string(FieldText(row.phoneBookFile));
    }
    RemoveListEntry row;
    const int recno = RemoveLists_SearchListName(catalogue, listName.c_str());
    if (recno == 0 || RemoveLists_GetItem(catalogue, recno, &row) != kListDbOk)
        return std::nullopt;
    return std::string(FieldText(row.databaseFile));
}

void WriteCount(ContactListKind kind, DBHANDLE catalogue, const std::string& listName, int count)
{
    const int recno = kind == ContactListKind::FaxList ? FaxLists_SearchListName(catalogue, listName.c_str())
                                                       : RemoveLists_SearchListName(catalogue, listName.c_str());
    FaxListEntry faxRow;
    RemoveListEntry removeRow;
    // The whole row is read, changed and written back, so its other fields keep their values. A
    // list no longer in the catalogue is skipped without a message.
    if (kind == ContactListKind::FaxList && recno && FaxLists_GetItem(catalogue, recno, &faxRow) == kListDbOk) {
        faxRow.contactCount = count;
        FaxLists_SetItem(catalogue, recno, &faxRow);
    } else if (kind == ContactListKind::RemoveList && recno
        && RemoveLists_GetItem(catalogue, recno, &removeRow) == kListDbOk) {
        removeRow.contactCount = count;
        RemoveLists_SetItem(catalogue, recno, &removeRow);
    }
}

int OpenContacts(ContactListKind kind, QWidget* parent, const std::string& listName, ContactsOwner owner)
{
    // Has to come before the lookup and the window, which use the handles it fills in. As owner is
    // a by-value copy, those handles do not reach the caller's object.
    BorrowedTables tables(kind, owner);
    std::optional<std::string> file = owner.catalogue ? TableFileOf(kind, owner.catalogue, listName) : std::nullopt;
    if (!file)
        return -1;
    int count = 0;
    if (kind == ContactListKind::FaxList) {
        CDlgFaxListContacts window(owner, parent);
        window.m_strListName = listName;
        window.m_strPhoneBookFile = *file;
        window.exec();
        count = window.m_nContactCount;
    } else {
        CDlgRemoveListContacts window(owner, parent);
        window.m_strListName = listName;
        window.m_strDatabaseFile = *file;
        window.exec();
        count = window.m_nContactCount;
    }
    WriteCount(kind, owner.catalogue, listName, count);
    if (owner.updateContactCount)
        owner.updateContactCount(listName, count);
    return count;
}

} // namespace

int OpenFaxListContacts(QWidget* parent, const std::string& listName, ContactsOwner owner)
{
    return OpenContacts(ContactListKind::FaxList, parent, listName, std::move(owner));
}

int OpenRemoveListContacts(QWidget* parent, const std::string& listName, ContactsOwner owner)
{
    return OpenContacts(ContactListKind::RemoveList, parent, listName, std::move(owner));
}
