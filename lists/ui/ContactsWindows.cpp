#include "lists/ui/ContactsWindows.h"

// The contacts windows are not part of the program yet: nothing is shown.
std::optional<int> OpenFaxListContacts(CDlgManageFaxLists*, const std::string&, const std::string&)
{
    return std::nullopt;
}

std::optional<int> OpenRemoveListContacts(CDlgManageRemoveLists*, const std::string&, const std::string&)
{
    return std::nullopt;
}
