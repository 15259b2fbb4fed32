#pragma once

#include <string>
#include <vector>

#include "outside/listdb/ListRecords.h"

// A fresh empty folder under the test's temporary root, ending with '/'.
std::string FreshFolder(const std::string& name);

// The live contacts of the phone book at path (without extension), in record order; none
// when it cannot be opened.
std::vector<ContactRecord> PhoneBookContacts(const std::string& path);

ContactRecord MakeContact(const std::string& name, const std::string& fax);
RemoveContactRecord MakeRemoved(const std::string& name, const std::string& fax);

template <size_t N> void Put(char (&field)[N], const std::string& text)
{
    std::string cut = text.substr(0, N - 1);
    for (size_t i = 0; i < N; ++i)
        field[i] = i < cut.size() ? cut[i] : '\0';
}
