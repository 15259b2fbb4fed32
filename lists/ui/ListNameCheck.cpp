#include "lists/ui/ListNameCheck.h"

#include <QLineEdit>

#include "lists/ListNames.h"
#include "lists/ui/WidgetFeedback.h"

bool RefuseBadListName(QWidget* dialog, QLineEdit* nameEdit)
{
    if (CheckListName(TrimListName(nameEdit->text().toStdString())) == ListNameCheck::Ok)
        return false;
    WidgetFeedback(dialog, nullptr).Notice(kListNameRuleMessage, NoticeIcon::Exclamation);
    nameEdit->setFocus();
    nameEdit->selectAll();
    return true;
}
