#pragma once

#include <string>

// The temporary folder this test program runs in (HOME and the XDG folders are inside it).
const std::string& TestTempRoot();
