#pragma once

#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QPushButton;
class QToolButton;

// OK, Cancel and the help icon of a list window.
void ConnectDialogButtons(
    QDialog* dialog, QPushButton* ok, QPushButton* cancel, QToolButton* help, const std::string& helpTopic);

// A sorted drop-down list (the order ignores case) with its first entry selected.
void FillSortedComboBox(QComboBox* box, const std::vector<std::string>& names);

// The list names of a catalogue in stored order; false after its message when the catalogue
// cannot be opened or counted.
bool ReadFaxListNames(QDialog* owner, std::vector<std::string>* names);
bool ReadRemoveListNames(QDialog* owner, std::vector<std::string>* names);

inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}
