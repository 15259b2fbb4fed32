/*
 * Shows list messages as modal boxes through one shared call: both class methods and the free
 * function convert UTF-8 text and differ just in icon and parent.
 */
#include "lists/ui/ListMessageBoxes.h"

#include "shell/ui/MessageBox.h"

void ListMessageBoxes::Warning(const std::string& text)
{
    MessageBox::Show(m_parent, QString::fromStdString(text), QMessageBox::Warning);
}

void ListMessageBoxes::Error(const std::string& text)
{
    MessageBox::Show(m_parent, QString::fromStdString(text), QMessageBox::Critical);
}

void ShowListMessage(QWidget* parent, const std::string& text, bool stop)
{
    MessageBox::Show(parent, QString::fromStdString(text), stop ? QMessageBox::Critical : QMessageBox::Warning);
}
