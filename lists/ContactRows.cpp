/*
 * Converts list records to rows of display text and back. For each kind of record, VisitColumns
 * names the fields in column order, and both RowFromRecord and RecordFromRow walk that one
 * sequence, so the two directions cannot drift apart. The header tables and the column numbers
 * given out for editing and searching rely on the same order and must change together with it.
 */
#include "lists/ContactRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "lists/RecordFields.h"
#include "shell/FieldHelpers.h"

namespace {

// Fourteen columns in the order of the ContactRecord visit; a column added or moved here needs the
// same change there.
const std::vector<ContactColumn> kFaxListColumns
    = { { "Fax Number", 150 }, { "Title", 50 }, { "Name", 150 }, { "Company", 150 }, { "Department", 150 },
          { "Phone Number", 150 }, { "Address", 150 }, { "Address line 2", 150 }, { "City", 150 }, { "State", 150 },
          { "ZIP Code", 50 }, { "E-mail address", 150 }, { "Number of faxes sent", 150 }, { "Last date sent", 150 } };

const std::vector<ContactColumn> kRemoveListColumns
    = { { "Fax Number", 150 }, { "Name", 150 }, { "Company", 150 }, { "DNIS Number", 150 }, { "Caller ID", 150 },
          { "Date removed", 150 }, { "Time removed", 150 }, { "IP address", 150 }, { "E-mail address", 150 } };

// A stored date or time in its display form, or as stored when it does not convert.
std::string Shown(bool (*toDisplay)(const char*, char*, int), std::string_view stored, int form)
{
    char out[16] = {};
    // The copy supplies the terminating zero that the converter needs and a string_view does not
    // promise.
    const std::string text(stored);
    return toDisplay(text.c_str(), out, form) ? std::string(out) : text;
}

// A shown date or time (its first 10 bytes) in its stored form, or the shown text cut to the
// field when it does not convert.
template <size_t N>
void StoreShown(char (&field)[N], bool (*fromDisplay)(const char*, char*, int), const std::string& shown, int form)
{
    // Both this text and the buffer below must outlive the SetField call, because the view handed
    // to it points into one of them.
    const std::string text(text::Utf8Prefix(shown, 10));
    char out[16] = {};
    SetField(field, fromDisplay(text.c_str(), out, form) ? std::string_view(out) : std::string_view(text));
}

const std::string& CellOf(const ContactCells& cells, size_t column)
{
    // Static because a reference to it is returned. A row shorter than the record thus reads as if
    // filled up with empty cells: twelve cells for a fax contact leave the count 0 and the date
    // text empty.
    static const std::string empty;
    return column < cells.size() ? cells[column] : empty;
}

} // namespace

const std::vector<ContactColumn>& ContactColumns(ContactListKind kind)
{
    return kind == ContactListKind::FaxList ? kFaxListColumns : kRemoveListColumns;
}

int EditableColumnCount(ContactListKind kind)
{
    // The fax list leaves out its last two columns, the count and the last date sent; the remove
    // list has just nine.
    return kind == ContactListKind::FaxList ? 12 : 9;
}

int SearchColumn(ContactListKind kind, int searchBy)
{
    if (searchBy <= 0)
        return 0;
    // The fax list has Title between number and name, which shifts the rest by one: searchBy 1
    // gives column 2 (Name) and 2 gives 3 (Company). In the remove list they are 1 and 2.
    return kind == ContactListKind::FaxList ? searchBy + 1 : searchBy;
}

int NameColumn(ContactListKind kind)
{
    return SearchColumn(kind, 1);
}

namespace {

// How a column's cell stands for its field.
enum class CellForm { Text, Date, Time };

// The packed record's fax count, read and written by bytes: a reference to it would be misaligned.
template <class Record> struct FaxCountField {
    // Not owned; the wrapper must not outlive the record it points to.
    Record* record;
    std::int32_t Get() const
    {
        std::int32_t value;
        std::memcpy(&value, Bytes(), sizeof value);
        return value;
    }
    void Set(std::int32_t value) const { std::memcpy(Bytes(), &value, sizeof value); }
    // Keeps the constness of the record, so Get works on a constant record while Set on one would
    // not compile.
    auto* Bytes() const
    {
        using Byte = std::conditional_t<std::is_const_v<Record>, const char, char>;
        // The offset is that of ContactRecord, so the wrapper fits no other record type.
        return reinterpret_cast<Byte*>(record) + offsetof(ContactRecord, faxesSent);
    }
};

// Lets the visitors tell the count from the character fields at compile time. An ordinary if would
// not do, since the text branches would not compile for the wrapper.
template <class T> constexpr bool kIsFaxCount = false;
template <class Record> constexpr bool kIsFaxCount<FaxCountField<Record>> = true;

// Each kind's fields in their column order, once for both directions of the conversion.
template <class Record, class Visit>
requires std::is_same_v<std::remove_const_t<Record>, ContactRecord>
void VisitColumns(Record& r, Visit&& visit)
{
    visit(r.faxNumber, CellForm::Text);
    visit(r.title, CellForm::Text);
    visit(r.name, CellForm::Text);
    visit(r.company, CellForm::Text);
    visit(r.department, CellForm::Text);
    visit(r.phoneNumber, CellForm::Text);
    visit(r.address, CellForm::Text);
    visit(r.address2, CellForm::Text);
    visit(r.city, CellForm::Text);
    visit(r.state, CellForm::Text);
    visit(r.zipCode, CellForm::Text);
    visit(r.email, CellForm::Text);
    // Passed as a temporary wrapper, not as a reference to the field. Its Text form has no effect,
    // because both visitors test for the wrapper first.
    visit(FaxCountField<Record> { &r }, CellForm::Text);
    visit(r.lastDateSent, CellForm::Date);
}

template <class Record, class Visit>
requires std::is_same_v<std::remove_const_t<Record>, RemoveContactRecord>
void VisitColumns(Record& r, Visit&& visit)
{
    visit(r.faxNumber, CellForm::Text);
    visit(r.name, CellForm::Text);
    visit(r.company, CellForm::Text);
    visit(r.dnis, CellForm::Text);
    visit(r.callerId, CellForm::Text);
    visit(r.dateRemoved, CellForm::Date);
    visit(r.timeRemoved, CellForm::Time);
    visit(r.ipAddress, CellForm::Text);
    visit(r.email, CellForm::Text);
}

int FormSetting(CellForm form, const DisplayForms& forms)
{
    // Everything but Time gets the date order; the callers ask only for dates and times.
    return form == CellForm::Time ? forms.timeFormat : forms.dateOrder;
}

template <class Record> ContactCells RowFromRecord(const Record& r, const DisplayForms& forms)
{
    ContactCells cells;
    VisitColumns(r, [&](const auto& field, CellForm form) {
        if constexpr (kIsFaxCount<std::remove_cvref_t<decltype(field)>>)
            cells.push_back(std::to_string(field.Get()));
        else if (form == CellForm::Text)
            cells.push_back(FieldText(field));
        else
            cells.push_back(Shown(
                form == CellForm::Date ? DateToDisplay : TimeToDisplay, FieldText(field), FormSetting(form, forms)));
    });
    return cells;
}

template <class Record> Record RecordFromRow(const ContactCells& cells, const DisplayForms& forms)
{
    Record r;
    // Clears the whole record, so bytes that no column covers and the rest of each field start out
    // as zero.
    memset(&r, 0, sizeof r);
    size_t column = 0;
    VisitColumns(r, [&](auto&& field, CellForm form) {
        // Advances once per visited field, before any branch, to keep cells and fields in step.
        const std::string& cell = CellOf(cells, column++);
        // At most 8 bytes are read, so the largest count is 99999999, which fits 32 bits. Reading
        // stops at the first character that is not part of a number: "12abc" gives 12 and an empty
        // cell gives 0.
        if constexpr (kIsFaxCount<std::remove_cvref_t<decltype(field)>>)
            field.Set(std::int32_t(std::strtol(std::string(text::Utf8Prefix(cell, 8)).c_str(), nullptr, 10)));
        else if (form == CellForm::Text)
            SetField(field, cell);
        else
            StoreShown(
                field, form == CellForm::Date ? DateFromDisplay : TimeFromDisplay, cell, FormSetting(form, forms));
    });
    return r;
}

} // namespace

ContactCells ContactRowFromRecord(const ContactRecord& record, const DisplayForms& forms)
{
    return RowFromRecord(record, forms);
}

ContactCells RemoveRowFromRecord(const RemoveContactRecord& record, const DisplayForms& forms)
{
    return RowFromRecord(record, forms);
}

ContactRecord ContactRecordFromRow(const ContactCells& cells, const DisplayForms& forms)
{
    return RecordFromRow<ContactRecord>(cells, forms);
}

RemoveContactRecord RemoveRecordFromRow(const ContactCells& cells, const DisplayForms& forms)
{
    return RecordFromRow<RemoveContactRecord>(cells, forms);
}
