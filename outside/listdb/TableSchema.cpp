/*
 * Describes each kind of table as data: its columns, where each column sits in the caller's
 * record, its index tags and its search keys. One builder per kind fills a TableSchema, and
 * SchemaOf builds them all on its first call and then hands out references to the same constant
 * objects. Tags and keys name a column by its position in the field list, so inserting or moving a
 * field means renumbering them. DbfFields and FindTag derive the file's column list and a tag from
 * that description.
 */
#include "outside/listdb/TableSchema.h"

#include <cstring>
#include <strings.h>

#include "outside/listdb/ListRecords.h"

namespace {

// A text field of the caller's record keeps its terminator; the table stores one byte less.
#define TEXT(name, rec, member, identity)                                                                              \
    SchemaField                                                                                                        \
    {                                                                                                                  \
        name, 'C', uint8_t(sizeof(rec::member) - 1), uint16_t(offsetof(rec, member)), uint16_t(sizeof(rec::member)),   \
            identity                                                                                                   \
    }
// Eleven characters are just enough for the longest signed 32-bit value, -2147483648. The final
// false keeps numbers out of the record's identity.
#define NUMBER(name, rec, member)                                                                                      \
    SchemaField                                                                                                        \
    {                                                                                                                  \
        name, 'N', 11, uint16_t(offsetof(rec, member)), 4, false                                                       \
    }

// Position 3 in the tag and the primary key is FAX_NUMBER, counting from NAME as 0. The number
// need not be unique: one number may be stored under two names, but a record equal in every
// identity field is refused. NROF_SENT and SEND_DATE are left out of the identity because sending
// changes them.
TableSchema MakePhoneBook()
{
    using R = ContactRecord;
    TableSchema s { TableKind::PhoneBook, "phone book", sizeof(R),
        { TEXT("NAME", R, name, true), TEXT("COMPANY", R, company, true), TEXT("DEPARTMENT", R, department, true),
            TEXT("FAX_NUMBER", R, faxNumber, true), TEXT("TITLE", R, title, true), TEXT("PHONE", R, phoneNumber, true),
            TEXT("ADDRESS_1", R, address, true), TEXT("ADDRESS_2", R, address2, true), TEXT("CITY", R, city, true),
            TEXT("STATE", R, state, true), TEXT("ZIP_CODE", R, zipCode, true), TEXT("EMAIL", R, email, true),
            NUMBER("NROF_SENT", R, faxesSent), TEXT("SEND_DATE", R, lastDateSent, false) },
        { { "PRS_PHONE", 3, KeyForm::Exact, false }, { "PRS_ID", -1, KeyForm::Exact, false } }, { 3, KeyForm::Exact },
        {}, false, true };
    return s;
}

// Both keys use position 2, FAX_NUMBER: the primary compares it as stored, the secondary by digits
// only, so "555-0100" and "5550100" meet there. The removal date and time are not part of the
// identity, so the same entry removed on another day still counts as a duplicate.
TableSchema MakeRemoveList()
{
    using R = RemoveContactRecord;
    TableSchema s { TableKind::RemoveList, "remove list", sizeof(R),
        { TEXT("NAME", R, name, true), TEXT("COMPANY", R, company, true), TEXT("FAX_NUMBER", R, faxNumber, true),
            TEXT("DNIS", R, dnis, true), TEXT("CID", R, callerId, true), TEXT("RMV_DATE", R, dateRemoved, false),
            TEXT("RMV_TIME", R, timeRemoved, false), TEXT("IP", R, ipAddress, true), TEXT("EMAIL", R, email, true) },
        { { "RMV_PHONE", 2, KeyForm::Exact, false } }, { 2, KeyForm::Exact }, { 2, KeyForm::Digits }, false, true };
    return s;
}

// The list name alone must be unique, with letters folded, so "Clients" and "CLIENTS" cannot both
// be stored. NUMREC, at position 2, has a numeric tag, which puts 9 before 10 where text order
// would not.
TableSchema MakeFaxLists()
{
    using R = FaxListEntry;
    TableSchema s { TableKind::FaxLists, "fax-list catalogue", sizeof(R),
        { TEXT("LISTNAME", R, listName, true), TEXT("FILENAME", R, phoneBookFile, false),
            NUMBER("NUMREC", R, contactCount), TEXT("COMMENT", R, comment, false) },
        { { "LISTNAME", 0, KeyForm::Upper, false }, { "NUMREC", 2, KeyForm::Exact, true } }, { 0, KeyForm::Upper }, {},
        true, false };
    return s;
}

// NUMREC stays at position 2, as in the fax-list catalogue, so the tags are the same even though
// there is no COMMENT column.
TableSchema MakeRemoveLists()
{
    using R = RemoveListEntry;
    TableSchema s { TableKind::RemoveLists, "remove-list catalogue", sizeof(R),
        { TEXT("LISTNAME", R, listName, true), TEXT("FILENAME", R, databaseFile, false),
            NUMBER("NUMREC", R, contactCount) },
        { { "LISTNAME", 0, KeyForm::Upper, false }, { "NUMREC", 2, KeyForm::Exact, true } }, { 0, KeyForm::Upper }, {},
        true, false };
    return s;
}

// FAXLIST is the unique key, so a fax list has at most one assignment, while one remove list may
// serve many fax lists. The secondary key, position 1, finds assignments by their remove list.
TableSchema MakeAssignList()
{
    using R = AssignListEntry;
    TableSchema s { TableKind::AssignList, "assignments", sizeof(R),
        { TEXT("FAXLIST", R, faxListName, true), TEXT("RMVLIST", R, removeListName, false) },
        { { "A_FAXLIST", 0, KeyForm::Upper, false } }, { 0, KeyForm::Upper }, { 1, KeyForm::Upper }, true, false };
    return s;
}

#undef TEXT
#undef NUMBER

} // namespace

// Keeps the order of the fields, so a position used by a tag or key is also the column's position
// in this list.
std::vector<DbfFile::Field> TableSchema::DbfFields() const
{
    std::vector<DbfFile::Field> out;
    for (const SchemaField& f : fields) {
        DbfFile::Field d;
        d.name = f.dbfName;
        d.type = f.dbfType;
        d.width = f.dbfWidth;
        out.push_back(d);
    }
    return out;
}

// The result points into this schema's own tags, so it is valid only as long as the schema; for
// one from SchemaOf that is the life of the process.
const SchemaTag* TableSchema::FindTag(std::string_view name) const
{
    // A string_view need not end in a zero byte, so the lengths are compared first. That also
    // stops a mere beginning such as "PRS" from matching "PRS_ID".
    for (const SchemaTag& tag : tags)
        if (name.size() == strlen(tag.name) && strncasecmp(name.data(), tag.name, name.size()) == 0)
            return &tag;
    return nullptr;
}

const TableSchema& SchemaOf(TableKind kind)
{
    static const TableSchema phoneBook = MakePhoneBook();
    static const TableSchema removeList = MakeRemoveList();
    static const TableSchema faxLists = MakeFaxLists();
    static const TableSchema removeLists = MakeRemoveLists();
    static const TableSchema assignList = MakeAssignList();
    switch (kind) {
    case TableKind::PhoneBook:
        return phoneBook;
    case TableKind::RemoveList:
        return removeList;
    case TableKind::FaxLists:
        return faxLists;
    case TableKind::RemoveLists:
        return removeLists;
    // Leaves the switch for the final return, so that the function has a value on every path.
    case TableKind::AssignList:
        break;
    }
    return assignList;
}
