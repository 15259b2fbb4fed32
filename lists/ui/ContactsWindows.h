#pragma once

#include <optional>
#include <string>

class CDlgManageFaxLists;
class CDlgManageRemoveLists;

// The one way the management windows open a list's contacts window: modally, over its owner
// (whose open catalogue it uses). Gives the contact count the window had when it closed, or
// nothing when no contacts window was shown; the owner then writes no count.
std::optional<int> OpenFaxListContacts(
    CDlgManageFaxLists* owner, const std::string& listName, const std::string& phoneBookFile);
std::optional<int> OpenRemoveListContacts(
    CDlgManageRemoveLists* owner, const std::string& listName, const std::string& databaseFile);
