/*
 * Describes, for both list kinds, which record field each import column fills and how much text it
 * takes. The tables are constant data, and the two functions pick table or record size by kind, so
 * import code can write fields by offset without naming record members.
 */
#include "import/ImportFields.h"

#include <cstddef>

#include "outside/listdb/ListRecords.h"

namespace {

// Each macro supplies two members at once, offset and width. Both follow a change of the record,
// while the room numbers in the tables do not and must be adjusted by hand.
#define CONTACT(field) offsetof(ContactRecord, field), sizeof(ContactRecord::field)
#define REMOVAL(field) offsetof(RemoveContactRecord, field), sizeof(RemoveContactRecord::field)

// Row order and default column are independent: NAME is the third row but is taken from column 2.
constexpr ImportField kFaxListFields[] = {
    { "FAX_NUMBER", 1, 63, 63, CONTACT(faxNumber), false },
    { "TITLE", 4, 31, 31, CONTACT(title), false },
    { "NAME", 2, 31, 31, CONTACT(name), false },
    { "DEPARTMENT", 5, 31, 31, CONTACT(department), false },
    { "COMPANY", 3, 31, 31, CONTACT(company), false },
    { "ADDRESS_1", 6, 63, 63, CONTACT(address), false },
    { "ADDRESS_2", 7, 63, 63, CONTACT(address2), false },
    { "CITY", 8, 31, 31, CONTACT(city), false },
    { "STATE", 9, 31, 31, CONTACT(state), false },
    { "ZIP_CODE", 10, 9, 9, CONTACT(zipCode), false },
    { "PHONE", 11, 63, 63, CONTACT(phoneNumber), false },
    { "EMAIL", 12, 63, 63, CONTACT(email), false },
    { "NROF_FAX_SENT", 13, 8, 8, CONTACT(faxesSent), true },
    { "SEND_DATE", 14, 8, 10, CONTACT(lastDateSent), false },
};

// These rows need REMOVAL: for a member name found in both records CONTACT would compile too, but
// give an offset into the wrong record.
constexpr ImportField kRemoveListFields[] = {
    { "FAX_NUMBER", 1, 63, 63, REMOVAL(faxNumber), false },
    { "NAME", 2, 31, 31, REMOVAL(name), false },
    { "COMPANY", 3, 31, 31, REMOVAL(company), false },
    { "DNIS", 4, 31, 31, REMOVAL(dnis), false },
    { "CID", 5, 31, 31, REMOVAL(callerId), false },
    { "DATE", 6, 8, 10, REMOVAL(dateRemoved), false },
    { "TIME", 7, 5, 8, REMOVAL(timeRemoved), false },
    { "IP", 8, 15, 15, REMOVAL(ipAddress), false },
    { "EMAIL", 9, 63, 63, REMOVAL(email), false },
};

#undef CONTACT
#undef REMOVAL

} // namespace

std::span<const ImportField> ImportFieldsOf(ImportListKind kind)
{
    if (kind == ImportListKind::FaxList)
        return kFaxListFields;
    return kRemoveListFields;
}

size_t ImportRecordSize(ImportListKind kind)
{
    return kind == ImportListKind::FaxList ? sizeof(ContactRecord) : sizeof(RemoveContactRecord);
}
