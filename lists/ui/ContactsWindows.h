#pragma once

#include <string>

#include "lists/ContactsModel.h"

class QWidget;

// The one way into the contacts windows: opens the window of the named fax list or remove
// list over parent and runs it modally. The owner lends its open catalogue (and for fax
// lists its AssignList.dbf) and shows counts; without them the window opens its own for as
// long as it runs. When the window has closed, the list's count is written to its catalogue
// row and passed to owner.updateContactCount. Returns that count, or -1 when the catalogue
// holds no such list (nothing is opened then).
int OpenFaxListContacts(QWidget* parent, const std::string& listName, ContactsOwner owner = {});
int OpenRemoveListContacts(QWidget* parent, const std::string& listName, ContactsOwner owner = {});
