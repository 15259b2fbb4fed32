#pragma once

#include <string>
#include <vector>

#include "outside/listdb/ListRecords.h"

// The two kinds of list a contacts window shows.
enum class ContactListKind { FaxList, RemoveList };

// The texts of one row of a contacts window, column by column.
using ContactCells = std::vector<std::string>;

// The display settings a window reads when it opens ([Date_Format] "Date" and "Time").
struct DisplayForms {
    int dateOrder = 1;
    int timeFormat = 1;
};

struct ContactColumn {
    const char* header;
    int width; // pixels
};

// The columns of the window of that kind, in order.
const std::vector<ContactColumn>& ContactColumns(ContactListKind kind);

// Columns the Add and Change dialogs fill: the twelve texts of a fax-list contact, all nine
// of a remove-list contact.
int EditableColumnCount(ContactListKind kind);

// The columns a search by fax number, contact name or company name looks at.
int SearchColumn(ContactListKind kind, int searchBy);
// The column that holds the contact's name.
int NameColumn(ContactListKind kind);

// A row from a stored record: texts as stored, the count in decimal, dates and times in
// their display form (the stored text when it does not convert).
ContactCells ContactRowFromRecord(const ContactRecord& record, const DisplayForms& forms);
ContactCells RemoveRowFromRecord(const RemoveContactRecord& record, const DisplayForms& forms);

// A record from a row: each text cut to its field, the count read as a number, dates and
// times back in their stored form (the shown text when it does not convert).
ContactRecord ContactRecordFromRow(const ContactCells& cells, const DisplayForms& forms);
RemoveContactRecord RemoveRecordFromRow(const ContactCells& cells, const DisplayForms& forms);
