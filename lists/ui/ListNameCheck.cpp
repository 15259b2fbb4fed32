/*
 * Trims and checks the typed name, and on refusal shows the rule before returning focus to the
 * edit for retyping.
 */
#include "lists/ui/ListNameCheck.h"

#include <QLineEdit>

#include "lists/ListNames.h"
#include "lists/ui/ListMessageBoxes.h"

bool RefuseBadListName(QWidget* dialog, QLineEdit* nameEdit)
{
    if (CheckListName(TrimListName(nameEdit->text().toStdString())) == ListNameCheck::Ok)
        return false;
    ShowListMessage(dialog, kListNameRuleMessage);
    nameEdit->setFocus();
    nameEdit->selectAll();
    return true;
}
