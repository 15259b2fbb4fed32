#include "lists/ContactRows.h"

#include <cstdlib>
#include <cstring>

#include "lists/RecordFields.h"
#include "shell/FieldHelpers.h"

namespace {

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
    const std::string text(stored);
    return toDisplay(text.c_str(), out, form) ? std::string(out) : text;
}

// A shown date or time (its first 10 bytes) in its stored form, or the shown text cut to the
// field when it does not convert.
template <size_t N>
void StoreShown(char (&field)[N], bool (*fromDisplay)(const char*, char*, int), const std::string& shown, int form)
{
    const std::string text(text::Utf8Prefix(shown, 10));
    char out[16] = {};
    SetField(field, fromDisplay(text.c_str(), out, form) ? std::string_view(out) : std::string_view(text));
}

const std::string& CellOf(const ContactCells& cells, size_t column)
{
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
    return kind == ContactListKind::FaxList ? 12 : 9;
}

int SearchColumn(ContactListKind kind, int searchBy)
{
    if (searchBy <= 0)
        return 0;
    return kind == ContactListKind::FaxList ? searchBy + 1 : searchBy;
}

int NameColumn(ContactListKind kind)
{
    return SearchColumn(kind, 1);
}

ContactCells ContactRowFromRecord(const ContactRecord& r, const DisplayForms& forms)
{
    ContactCells cells;
    cells.reserve(14);
    for (const std::string& text : { FieldText(r.faxNumber), FieldText(r.title), FieldText(r.name),
             FieldText(r.company), FieldText(r.department), FieldText(r.phoneNumber), FieldText(r.address),
             FieldText(r.address2), FieldText(r.city), FieldText(r.state), FieldText(r.zipCode), FieldText(r.email) })
        cells.emplace_back(text);
    cells.push_back(std::to_string(r.faxesSent));
    cells.push_back(Shown(DateToDisplay, FieldText(r.lastDateSent), forms.dateOrder));
    return cells;
}

ContactCells RemoveRowFromRecord(const RemoveContactRecord& r, const DisplayForms& forms)
{
    ContactCells cells;
    cells.reserve(9);
    for (const std::string& text :
        { FieldText(r.faxNumber), FieldText(r.name), FieldText(r.company), FieldText(r.dnis), FieldText(r.callerId) })
        cells.emplace_back(text);
    cells.push_back(Shown(DateToDisplay, FieldText(r.dateRemoved), forms.dateOrder));
    cells.push_back(Shown(TimeToDisplay, FieldText(r.timeRemoved), forms.timeFormat));
    cells.emplace_back(FieldText(r.ipAddress));
    cells.emplace_back(FieldText(r.email));
    return cells;
}

ContactRecord ContactRecordFromRow(const ContactCells& cells, const DisplayForms& forms)
{
    ContactRecord r;
    memset(&r, 0, sizeof r);
    SetField(r.faxNumber, CellOf(cells, 0));
    SetField(r.title, CellOf(cells, 1));
    SetField(r.name, CellOf(cells, 2));
    SetField(r.company, CellOf(cells, 3));
    SetField(r.department, CellOf(cells, 4));
    SetField(r.phoneNumber, CellOf(cells, 5));
    SetField(r.address, CellOf(cells, 6));
    SetField(r.address2, CellOf(cells, 7));
    SetField(r.city, CellOf(cells, 8));
    SetField(r.state, CellOf(cells, 9));
    SetField(r.zipCode, CellOf(cells, 10));
    SetField(r.email, CellOf(cells, 11));
    r.faxesSent = int32_t(std::strtol(std::string(text::Utf8Prefix(CellOf(cells, 12), 8)).c_str(), nullptr, 10));
    StoreShown(r.lastDateSent, DateFromDisplay, CellOf(cells, 13), forms.dateOrder);
    return r;
}

RemoveContactRecord RemoveRecordFromRow(const ContactCells& cells, const DisplayForms& forms)
{
    RemoveContactRecord r;
    memset(&r, 0, sizeof r);
    SetField(r.faxNumber, CellOf(cells, 0));
    SetField(r.name, CellOf(cells, 1));
    SetField(r.company, CellOf(cells, 2));
    SetField(r.dnis, CellOf(cells, 3));
    SetField(r.callerId, CellOf(cells, 4));
    StoreShown(r.dateRemoved, DateFromDisplay, CellOf(cells, 5), forms.dateOrder);
    StoreShown(r.timeRemoved, TimeFromDisplay, CellOf(cells, 6), forms.timeFormat);
    SetField(r.ipAddress, CellOf(cells, 7));
    SetField(r.email, CellOf(cells, 8));
    return r;
}
