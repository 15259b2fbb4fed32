#pragma once

#include <string>

// The path of the modem model file [Fax] "IniFile" names. A name without a folder is looked
// for in the user's data folder first, then in the program folder's modem models.
std::string ResolveModelFile(const std::string& file);
