#pragma once

#include <string>

// How the list store speaks to the operator; the list management windows pass their
// message boxes in, tests record the texts.
class ListStoreMessages {
public:
    virtual ~ListStoreMessages() = default;
    virtual void Warning(const std::string& text) = 0;
    virtual void Error(const std::string& text) = 0;
};
