#pragma once

#include <string>

// Office, HTML and PDF documents are printed into fax pages; every other file opens as an
// image document. By the text after the last full stop, in any letter case.
bool IsOfficeDocument(const std::string& path);

// The folder [StartUp] "WorkDir" keeps for a chosen file: its folder without the trailing
// slash ("/" for a file in the root folder).
std::string WorkDirOf(const std::string& chosenPath);

// The filter list of the open-file dialog, in the dialog's own form, first entry
// "All Supported Files".
std::string OpenFileFilters();

// A filter list in the "Description|*.a;*.b|Other|*.c||" form in the dialog's own form.
std::string DialogFiltersFromPairs(const std::string& pairs);
