#pragma once

#include <memory>
#include <string>

#include "outside/faxline/PortBackend.h"

// COM ports mapped to a serial device with a class 1 fax modem behind it.
class ClassOneBackend : public PortBackend {
public:
    int DetectDialTone(const PortTarget& target) override;
    int FaxModemTest(const PortTarget& target, PortTestInfo* info) override;
    std::unique_ptr<FaxLine> Open(const PortTarget& target, int* error) override;
};

// The dial string as the modem takes it: "##" (how the program passes "#") back to "#",
// digits, "*", "#" and "," (a pause) kept, blanks, dashes and brackets dropped.
std::string ModemDialString(const std::string& number);
