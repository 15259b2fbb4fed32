/*
 * Holds the texts of the field-position wizard's pages and the rules for the edits on one page. A
 * page is tied to its import field by header name, because pages and fields are ordered
 * differently. PositionPicker fills positions from the left and empties them from the right,
 * enabling the next edits as it goes; Store() then checks the texts and copies them into the
 * page's mapping.
 */
#include "import/FieldPages.h"

#include <cstring>

#include "import/ImportSheet.h"

namespace {

constexpr const char* kFaxCharacters = "0123456789-() ,*#";
constexpr const char* kFaxMessage = "Only digits, parentheses, hyphens, spaces, * and # are allowed!";
constexpr const char* kPhoneCharacters = "0123456789-() ,";
constexpr const char* kPhoneMessage = "Only digits, parentheses, hyphens and spaces allowed!";

// The row order is the page order. Each headerName must match an entry of ImportFieldsOf()
// exactly, or FieldIndexOfPage() falls back to field 0.
constexpr FieldPageText kFaxListPages[] = {
    { "Fax Number Field", "&Fax Number", "FAX NUMBER", "FAX_NUMBER", kFaxCharacters, kFaxMessage },
    { "Name Field", "&Name", "NAME", "NAME", nullptr, nullptr },
    { "Company Field", "&Company", "COMPANY", "COMPANY", nullptr, nullptr },
    { "Title Field", "&Title", "TITLE", "TITLE", nullptr, nullptr },
    { "Department Field", "Departm&ent", "DEPARTMENT", "DEPARTMENT", nullptr, nullptr },
    { "Address Field", "Addr&ess", "ADDRESS", "ADDRESS_1", nullptr, nullptr },
    { "Address Line 2 Field", "&Addr&ess Line 2", "ADDRESS LINE 2", "ADDRESS_2", nullptr, nullptr },
    { "City Field", "&City", "City", "CITY", nullptr, nullptr },
    { "State Field", "&State", "State", "STATE", nullptr, nullptr },
    { "ZIP Code Field", "&Zip Code", "ZIP CODE", "ZIP_CODE", nullptr, nullptr },
    { "Phone Number Field", "&Phone Number", "PHONE NUMBER", "PHONE", kPhoneCharacters, kPhoneMessage },
    { "E-mail Address Field", "&E-mail Address", "E-MAIL ADDRESS", "EMAIL", nullptr, nullptr },
    { "Number of Faxes Sent Field", "&Number of Faxes sent", "NUMBER OF FAXES SENT", "NROF_FAX_SENT", nullptr,
        nullptr },
    { "Last Date Sent Field", "&Last Date Sent", "LAST DATE SENT", "SEND_DATE", nullptr, nullptr },
};

constexpr FieldPageText kRemoveListPages[] = {
    { "Fax Number Field", "&Fax Number", "FAX NUMBER", "FAX_NUMBER", kFaxCharacters, kFaxMessage },
    { "Name Field", "&Name", "NAME", "NAME", nullptr, nullptr },
    { "Company Field", "&Company", "COMPANY", "COMPANY", nullptr, nullptr },
    { "DNIS Field", "D&NIS", "DNIS", "DNIS", nullptr, nullptr },
    { "Caller ID Field", "&Caller ID", "CALLER ID", "CID", nullptr, nullptr },
    { "Date Field", "Dat&e", "DATE", "DATE", nullptr, nullptr },
    { "Time Field", "&Time", "TIME", "TIME", nullptr, nullptr },
    { "IP Address Field", "&IP Address", "IP ADDRESS", "IP", nullptr, nullptr },
    { "E-mail Address Field", "&E-mail Address", "E-MAIL ADDRESS", "EMAIL", nullptr, nullptr },
};

// An empty text passes too; Store() tests for it separately.
bool AllDigits(const std::string& text)
{
    return text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::span<const FieldPageText> FieldPagesOf(ImportListKind kind)
{
    if (kind == ImportListKind::FaxList)
        return kFaxListPages;
    return kRemoveListPages;
}

// Page 1 of the fax list is NAME, which stands at index 2 of the fields, so the result is 2. The
// page must be in range, as it is not checked here.
size_t FieldIndexOfPage(ImportListKind kind, size_t page)
{
    auto fields = ImportFieldsOf(kind);
    const char* name = FieldPagesOf(kind)[page].headerName;
    for (size_t i = 0; i < fields.size(); ++i)
        if (std::strcmp(fields[i].headerName, name) == 0)
            return i;
    return 0;
}

PositionPicker::PositionPicker() = default;

// Puts the entry into the first empty position, so the filled ones never have a gap. Add(3) then
// Add(5) gives "3", "5" and enables the third position and third merge edit.
void PositionPicker::Add(int entry)
{
    // A "0" in Field1 means no column, so nothing may follow it.
    if (entry < 0 || m_position[0] == "0")
        return;
    size_t free = 0;
    while (free < m_position.size() && !m_position[free].empty())
        ++free;
    if (free == m_position.size())
        return;
    // Only Field1 can hold "none"; after a real column the entry is ignored.
    if (entry == kNone && free != 0)
        return;
    m_position[free] = std::to_string(entry);
    if (entry != kNone) {
        if (free + 1 < m_position.size())
            m_positionEnabled[free + 1] = true;
        // There is one more merge edit than positions, so index free + 1 is valid even for the
        // last position.
        m_mergeEnabled[free + 1] = true;
    }
    m_deleteEnabled = true;
}

// Undoes the last Add(). From "3", "5" it clears "5" and disables the third position and merge
// edit; the second position stays enabled to take a new entry.
void PositionPicker::Delete()
{
    size_t last = m_position.size();
    while (last > 0 && m_position[last - 1].empty())
        --last;
    if (last == 0)
        return;
    size_t emptied = last - 1;
    m_position[emptied].clear();
    if (emptied + 1 < m_position.size())
        m_positionEnabled[emptied + 1] = false;
    // The merge text after the removed position goes with it, so no text is left in a disabled
    // edit.
    m_merge[emptied + 1].clear();
    m_mergeEnabled[emptied + 1] = false;
    if (emptied == 0)
        m_deleteEnabled = false;
}

// The mapping is written while the checks run, so its contents count only when true is returned.
bool PositionPicker::Store(bool firstPage, const FieldPageText& page, FieldMapping* mapping, Refusal* refusal)
{
    // On later pages an empty Field1 is turned into "0", so a field can be skipped without
    // choosing an entry.
    if (!firstPage) {
        if (m_position[0].empty()) {
            m_position[0].assign(1, '0');
            m_positionEnabled[1] = true;
            m_mergeEnabled[1] = true;
            m_deleteEnabled = true;
        }
        mapping->stored = true;
    }
    for (int i = 0; i < 4; ++i) {
        const std::string& text = m_position[size_t(i)];
        if (!AllDigits(text)) {
            *refusal = { "Only digits allowed!", i };
            return false;
        }
        if (i == 0 && text.empty()) {
            *refusal = { "You must specify the position!", i };
            return false;
        }
        if (i > 0 && text == "0") {
            *refusal = { "Only Field1 may be zero!", i };
            return false;
        }
        // Position texts come only from Add()'s int or the "0" above, so the conversion cannot
        // overflow. An unused position is stored as 0.
        mapping->positions[size_t(i)] = text.empty() ? 0 : std::stoi(text);
    }
    for (int i = 0; i < 5; ++i) {
        const std::string& merge = m_merge[size_t(i)];
        // Focus numbers 0 to 3 are the positions, so the merge edit at index 2 is reported as 6.
        if (page.mergeCharacters && merge.find_first_not_of(page.mergeCharacters) != std::string::npos) {
            *refusal = { page.mergeMessage, 4 + i };
            return false;
        }
        mapping->merge[size_t(i)] = merge;
    }
    return true;
}
