#pragma once

#include <string>

// Where the platform keeps things, in the XDG layout. Each returns an empty text when the
// environment gives no answer (no HOME and no XDG variable).

// $XDG_DATA_HOME (default ~/.local/share): the per-user application-data folder.
std::string UserApplicationDataFolder();

// The read-only all-users folder that holds the seed Sendwell.ini: the first entry of
// $XDG_CONFIG_DIRS (default /etc/xdg) with a Sendwell/Sendwell.ini in it, else the
// program folder (whose Sendwell.ini is the installed seed).
std::string AllUsersSendwellFolder();

// $XDG_RUNTIME_DIR/Sendwell (fallback /tmp/sendwell-<uid>), where the fax printer link
// keeps its socket and zel_group.ini. Created with mode 0700.
std::string RuntimeSendwellFolder();

// The program folder (starter database, help, sample image): $SENDWELL_PROGRAM_DATA_DIR
// when set, else <folder of the program file>/../share/sendwell.
std::string ProgramDataFolder();
