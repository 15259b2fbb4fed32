#include "tests/outside/listdb/ListDbTestSupport.h"

#include <cstring>
#include <filesystem>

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
