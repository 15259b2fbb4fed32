#pragma once

#include <sane/sane.h>

#include <cstdint>
#include <string>
#include <vector>

#include "outside/imaging/PageImage.h"

namespace scanner {

// The page the bytes a device sent make, as its parameters describe them at dpi; null, with
// the reason, when the parameters describe no page Sendwell can read.
imaging::PageImage PageOf(const SANE_Parameters& p, const std::vector<uint8_t>& data, int dpi, std::string* why);

} // namespace scanner
