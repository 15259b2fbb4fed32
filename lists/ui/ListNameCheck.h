#pragma once

class QLineEdit;
class QWidget;

// The new-list windows' check at OK: a name the list-name rule refuses shows the rule, and
// the name gets the focus with its text selected. True when refused.
bool RefuseBadListName(QWidget* dialog, QLineEdit* nameEdit);
