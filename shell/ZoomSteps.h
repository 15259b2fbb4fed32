#pragma once

#include <optional>
#include <string>
#include <vector>

// The zoom steps of the display: a base and the enlarge and reduce steps (up to 10 each),
// both tables starting at the base and rising strictly, as kept in [BZOOM].
struct ZoomSteps {
    int base = 0;
    std::vector<int> enlarge;
    std::vector<int> reduce;
};

// The steps stored in the ini file, or nothing at the first value out of its rule (the
// display then keeps its built-in steps).
std::optional<ZoomSteps> ReadZoomSteps(const std::string& iniPath);

// Writes BASE, E_NUM, E_1.., R_NUM, R_1.. in that order.
void WriteZoomSteps(const std::string& iniPath, const ZoomSteps& steps);
