#pragma once

#include <string>

// The reason, for the operator, why a list database call failed: said plainly for the
// failures an operator can act on (a full disk, a table at its size limit).
std::string ListDbFailureReason(int result);
