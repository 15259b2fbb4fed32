#pragma once

#include <memory>
#include <string>

#include "lists/ContactRows.h"
#include "outside/listdb/ListDatabase.h"

// One open contacts table, a fax list's phone book or a remove list, spoken to in the rows
// of its contacts window. Results are the list database's codes.
class ContactTable {
public:
    virtual ~ContactTable();

    // path: a phone book without its extension, a remove list with it.
    static bool Exists(ContactListKind kind, const std::string& path);
    static std::unique_ptr<ContactTable> Open(
        ContactListKind kind, const std::string& path, const DisplayForms& forms, int* error);

    ContactListKind Kind() const { return m_kind; }
    DBHANDLE Handle() const { return m_handle; }

    // Record slots, deleted ones included.
    int Count(int* count) const;
    // A deleted slot gives kListDbDeletedRecord.
    virtual int Read(int recno, ContactCells* cells) const = 0;
    // *error 4: the same contact is stored already.
    virtual int Add(const ContactCells& cells, int* error) = 0;
    // Whether the stored record still is the contact the row shows (the faxes-sent count and
    // last date, which a broadcast updates, are not compared).
    bool Holds(int recno, const ContactCells& cells) const;
    // Another stored record that counts as the same contact as the row would, or 0.
    virtual int FindOtherSame(const ContactCells& cells, int recno) const = 0;
    // Writes the edited texts over the record, keeping what the dialogs do not show (the
    // faxes-sent count and last date, or the date and time removed) as stored now; the
    // written row comes back in *written.
    virtual int Modify(int recno, const ContactCells& edited, ContactCells* written) = 0;
    int Delete(int recno);
    int Pack();
    // 0 when closed; the table is closed in any case.
    int Close();

protected:
    ContactTable(ContactListKind kind, DBHANDLE handle, const DisplayForms& forms)
        : m_kind(kind)
        , m_handle(handle)
        , m_forms(forms)
    {
    }

    ContactListKind m_kind;
    DBHANDLE m_handle;
    DisplayForms m_forms;
};
