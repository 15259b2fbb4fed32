#pragma once

#include <string>

// The fax printer converts each job in the mode [Methods_Settings] "Fax_Converting" holds when
// the job starts (1 standard, 3 colour, any other value fine). Puts the printer into the mode
// of that value; false when it cannot be stored.
bool SetFaxPrinterMode(int faxConverting);

// Where the fax printer's jobs go and report, shared by the program and its printer queue's
// backend: the spool folder and the socket in the user's runtime folder.
std::string FaxPrinterSpoolFolder();
std::string FaxPrinterSocketFile();
