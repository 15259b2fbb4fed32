#pragma once

#include <string>

namespace anno {
// The text ZelAnnoGetLastError gives on this thread; empty when the last load found no fault.
void SetLastError(std::string reason);
} // namespace anno
