#pragma once

#include <memory>

#include "lists/ui/CDlgContactBase.h"

namespace Ui {
class CDlgRemoveContactFields;
}

// "Add contact to remove list": stores each number typed in the remove list the window
// shows, every one with the date and time removed the window set when it opened this.
class CDlgAddRemoveContact : public CDlgContactBase {
    Q_OBJECT
public:
    CDlgAddRemoveContact(ContactsModel& model, const QString& dateRemoved, const QString& timeRemoved, QWidget* parent);
    ~CDlgAddRemoveContact() override;

private:
    std::unique_ptr<Ui::CDlgRemoveContactFields> m_ui;
};

// "Change Contact": the fields of a remove-list contact (date and time removed read-only),
// stored by the caller. The remove-list import gives it a caption of its own.
class CDlgEditRemoveContact : public CDlgContactBase {
    Q_OBJECT
public:
    explicit CDlgEditRemoveContact(QWidget* parent, const QString& caption = QString());
    ~CDlgEditRemoveContact() override;

private:
    std::unique_ptr<Ui::CDlgRemoveContactFields> m_ui;
};
