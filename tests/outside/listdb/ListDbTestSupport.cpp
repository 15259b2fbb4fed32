/*
 * Prepares phone book tests and reads back what they stored: it makes an empty folder, fills
 * contact and removed-contact records, and lists the live contacts of a phone book through the CL_
 * calls.
 */
#include "tests/outside/listdb/ListDbTestSupport.h"

#include <cstring>
#include <filesystem>

#include "outside/listdb/ListDatabase.h"
#include "tests/support/TestEnv.h"

std::string FreshFolder(const std::string& name)
{
    std::filesystem::path folder = std::filesystem::path(TestTempRoot()) / "lists" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

ContactRecord MakeContact(const std::string& name, const std::string& fax)
{
    ContactRecord record;
    // Zeroing the whole struct, padding included, lets a test compare two records with memcmp.
    memset(&record, 0, sizeof record);
    Put(record.name, name);
    Put(record.faxNumber, fax);
    Put(record.company, "Acme");
    return record;
}

RemoveContactRecord MakeRemoved(const std::string& name, const std::string& fax)
{
    RemoveContactRecord record;
    memset(&record, 0, sizeof record);
    Put(record.name, name);
    Put(record.faxNumber, fax);
    Put(record.dateRemoved, "07032014");
    Put(record.timeRemoved, "1405");
    return record;
}

std::vector<ContactRecord> PhoneBookContacts(const std::string& path)
{
    std::vector<ContactRecord> contacts;
    int error = 0;
    DBHANDLE book = CL_OpenPhoneBook(path.c_str(), &error);
    if (!book)
        return contacts;
    int count = 0;
    CL_GetRecCount(book, &count);
    // Record numbers run from 1 to the count, and the count still includes deleted records.
    // CL_GetItem returns nonzero for those, so they are passed over.
    for (int recno = 1; recno <= count; ++recno) {
        ContactRecord record {};
        if (CL_GetItem(book, &record, recno) == 0)
            contacts.push_back(record);
    }
    CL_ClosePhoneBook(book);
    return contacts;
}
