#pragma once

#include <string>

// Writes the eight starter tables (the empty catalogues, the assignments and the master
// remove list, with its catalogue row) into a folder, replacing any there. 0 on success,
// else the list database's error.
int WriteStarterDatabase(const std::string& folder);
