#pragma once

#include <QIcon>

// The program's picture: a sheet with a fax tone, drawn so it looks the same everywhere.
QIcon ProgramIcon();
