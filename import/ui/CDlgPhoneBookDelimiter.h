#pragma once

#include "lists/ui/CDlgRemoveListDelimiter.h"

// The field delimiter of a fax-list import file that is not a .csv file: the remove-list
// import's dialog, under its own heading, on the same [Phone Book] "Delimiter".
class CDlgPhoneBookDelimiter : public CDlgRemoveListDelimiter {
public:
    explicit CDlgPhoneBookDelimiter(QWidget* parent)
        : CDlgRemoveListDelimiter(parent, QStringLiteral("&Delimiter For Phone Book Import"))
    {
    }
};
