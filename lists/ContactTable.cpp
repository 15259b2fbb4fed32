/*
 * Puts fax lists and remove lists behind one table interface that takes and returns rows of text.
 * Open picks the class for the kind. The methods that need a record's layout are overridden there
 * and convert through the row functions, while the others branch on the kind and call the matching
 * database function. All of them share one handle, which is valid from Open until Close.
 */
#include "lists/ContactTable.h"

#include <algorithm>
#include <cstring>

namespace {

class PhoneBookTable : public ContactTable {
public:
    PhoneBookTable(DBHANDLE handle, const DisplayForms& forms)
        : ContactTable(ContactListKind::FaxList, handle, forms)
    {
    }

    int Read(int recno, ContactCells* cells) const override
    {
        ContactRecord record;
        int result = CL_GetItem(m_handle, &record, recno);
        // On failure the caller's cells stay as they were; the same holds for the remove list.
        if (result == kListDbOk)
            *cells = ContactRowFromRecord(record, m_forms);
        return result;
    }
    int Add(const ContactCells& cells, int* error) override
    {
        ContactRecord record = ContactRecordFromRow(cells, m_forms);
        return CL_AddItem(m_handle, &record, error, 0);
    }
    int FindOtherSame(const ContactCells& cells, int recno) const override
    {
        ContactRecord record = ContactRecordFromRow(cells, m_forms);
        int found = CL_VerifyIfExists(m_handle, &record, 1);
        // A match on the row being edited is no duplicate: for recno 7 a find of 7 becomes 0,
        // while a find of 12 is returned.
        return found == recno ? 0 : found;
    }
    int Modify(int recno, const ContactCells& edited, ContactCells* written) override
    {
        // The stored row is read first, because the count and the last date sent are not for the
        // operator to edit. Whatever the edited cells hold for them is overwritten below.
        ContactRecord stored;
        int result = CL_GetItem(m_handle, &stored, recno);
        if (result != kListDbOk)
            return result;
        ContactRecord record = ContactRecordFromRow(edited, m_forms);
        record.faxesSent = stored.faxesSent;
        memcpy(record.lastDateSent, stored.lastDateSent, sizeof record.lastDateSent);
        result = CL_ModifyItem(m_handle, recno, &record);
        // The row is built again from the record that was written, so the caller sees texts as cut
        // to their fields and the preserved count and date.
        if (result == kListDbOk)
            *written = ContactRowFromRecord(record, m_forms);
        return result;
    }
};

class RemoveListTable : public ContactTable {
public:
    RemoveListTable(DBHANDLE handle, const DisplayForms& forms)
        : ContactTable(ContactListKind::RemoveList, handle, forms)
    {
    }

    int Read(int recno, ContactCells* cells) const override
    {
        RemoveContactRecord record;
        // Here the record number comes before the record, the other way round from CL_GetItem.
        int result = Remove_GetItem(m_handle, recno, &record);
        if (result == kListDbOk)
            *cells = RemoveRowFromRecord(record, m_forms);
        return result;
    }
    int Add(const ContactCells& cells, int* error) override
    {
        RemoveContactRecord record = RemoveRecordFromRow(cells, m_forms);
        return Remove_AddItem(m_handle, &record, error);
    }
    int FindOtherSame(const ContactCells& cells, int recno) const override
    {
        RemoveContactRecord record = RemoveRecordFromRow(cells, m_forms);
        int found = Remove_VerifyIfExists(m_handle, &record, 1);
        return found == recno ? 0 : found;
    }
    int Modify(int recno, const ContactCells& edited, ContactCells* written) override
    {
        RemoveContactRecord stored;
        int result = Remove_GetItem(m_handle, recno, &stored);
        if (result != kListDbOk)
            return result;
        RemoveContactRecord record = RemoveRecordFromRow(edited, m_forms);
        // Date and time of removal stay as stored even though the dialog's nine columns include
        // them. Copying the stored bytes also spares them a trip through the display form.
        memcpy(record.dateRemoved, stored.dateRemoved, sizeof record.dateRemoved);
        memcpy(record.timeRemoved, stored.timeRemoved, sizeof record.timeRemoved);
        result = Remove_SetItem(m_handle, recno, &record);
        if (result == kListDbOk)
            *written = RemoveRowFromRecord(record, m_forms);
        return result;
    }
};

} // namespace

ContactTable::~ContactTable()
{
    // Does nothing after an explicit Close. The result is lost here, so a caller that has to know
    // about a failed close must call Close itself.
    Close();
}

bool ContactTable::Exists(ContactListKind kind, const std::string& path)
{
    // The two calls report differently: the first gives nonzero for an existing list, the second
    // the general success code.
    return kind == ContactListKind::FaxList ? CL_PhoneBookExists(path.c_str()) != 0
                                            : Database_Exists(path.c_str()) == kListDbOk;
}

std::unique_ptr<ContactTable> ContactTable::Open(
    ContactListKind kind, const std::string& path, const DisplayForms& forms, int* error)
{
    if (kind == ContactListKind::FaxList) {
        DBHANDLE handle = CL_OpenPhoneBook(path.c_str(), error);
        // Without a handle the caller gets null and finds the reason in *error.
        return handle ? std::make_unique<PhoneBookTable>(handle, forms) : nullptr;
    }
    DBHANDLE handle = Remove_DatabaseOpen(path.c_str(), error, "RMV_PHONE");
    return handle ? std::make_unique<RemoveListTable>(handle, forms) : nullptr;
}

int ContactTable::Count(int* count) const
{
    return m_kind == ContactListKind::FaxList ? CL_GetRecCount(m_handle, count) : Remove_GetRecCount(m_handle, count);
}

bool ContactTable::Holds(int recno, const ContactCells& cells) const
{
    ContactCells stored;
    // A row that cannot be read counts as not holding the cells.
    if (Read(recno, &stored) != kListDbOk)
        return false;
    // Compares the first 12 cells of a fax row or all 9 of a remove row, so a changed fax count or
    // last date does not make a row differ. Fewer cells than that never match.
    const size_t compared = size_t(EditableColumnCount(m_kind));
    return cells.size() >= compared && std::equal(stored.begin(), stored.begin() + compared, cells.begin());
}

int ContactTable::Delete(int recno)
{
    return m_kind == ContactListKind::FaxList ? CL_DeleteItem(m_handle, recno)
                                              : Database_DeleteItem(m_handle, kKindRemoveList, recno);
}

// Bulk mode on this handle has to be ended first, as it must before Close.
int ContactTable::Pack()
{
    return m_kind == ContactListKind::FaxList ? CL_Pack(m_handle) : Database_Pack(m_handle, kKindRemoveList);
}

int ContactTable::Close()
{
    // Makes a second call harmless.
    if (!m_handle)
        return kListDbOk;
    int result
        = m_kind == ContactListKind::FaxList ? CL_ClosePhoneBook(m_handle) : Database_Close(m_handle, kKindRemoveList);
    // Cleared even when closing failed, so the handle is not closed twice. The other methods pass
    // it on unchecked and must not be called afterwards.
    m_handle = nullptr;
    return result;
}
