#pragma once

#include "outside/faxline/PortBackend.h"

// The simulated line: COM ports mapped to "sim" behave like fax modems. Outcomes per dialled
// number and per port come from the [Simulator] section (see LineSettings.h); every fax it
// accepts is written to the outbox as the receiver would have printed it.
class SimBackend : public PortBackend {
public:
    int DetectDialTone(const PortTarget& target) override;
    int FaxModemTest(const PortTarget& target, PortTestInfo* info) override;
    std::unique_ptr<FaxLine> Open(const PortTarget& target, int* error) override;
};

// The digits a dial string reaches the line with: "##" is one "#", blanks, dashes, brackets
// and pauses (",") are not dialled.
std::string DialledDigits(const char* dialString);
