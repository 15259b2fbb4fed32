#pragma once

#include <string>

class CBroadcast;
struct BroadcastRecipient;

// What a phone-book test does with each finished call: a number where no fax session
// started is written to TestPhoneBook.log as "Wrong Fax Number" once, and, when the operator asked for it, added to the
// remove list assigned to its fax list. A number reached once is never written; a call that failed on our own side (its
// mark left at 100) says nothing about the number.
void WriteWrongNumbers(CBroadcast& b, int recipient);

// Adds the recipient (its number as the fax list stores it) to the remove list assigned to
// the fax list, and sets that remove list's contact count in RmvLists.dbf to its record count.
// False with the reason in *error.
bool AddToAssignedRemoveList(const BroadcastRecipient& r, const std::string& faxList, std::string* error);
