#pragma once

#include <ctime>
#include <string>

#include <QImage>

#include "outside/faxline/Calyx.h"

struct HeaderValues {
    std::string number; // %f
    int page = 1; // %c, from 1
    int pages = 1; // %p
    std::time_t when = 0; // %d %D %t %T
};

// Replaces the layer's codes: %f number, %c page, %p pages, %d short date (MM/DD/YY),
// %D long date, %t 12-hour time, %T 24-hour time, %% a percent sign. Other text stays.
std::string ExpandHeaderCodes(const std::string& line, const HeaderValues& values);

// Draws the three header lines (left, centre, right) into the top band of a bilevel page,
// which must be Format_Mono with index 1 black. The band is the header's height (11-254).
void DrawHeaderBand(QImage& page, const TSHeaderContext& header, const HeaderValues& values);
