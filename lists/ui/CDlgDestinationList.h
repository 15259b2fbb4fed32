#pragma once

#include <QString>
#include <memory>

#include "lists/ContactRows.h"
#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgDestinationList;
}

// The destination of a copy or move: every list of the kind, sorted, the first chosen. The
// caller refuses the list it copies from.
class CDlgDestinationList : public CDlgCentered {
    Q_OBJECT
public:
    ~CDlgDestinationList() override;

    void accept() override;

    QString m_strListName; // the chosen list, after OK

protected:
    CDlgDestinationList(ContactListKind kind, const QString& helpTopic, QWidget* parent);

private:
    std::unique_ptr<Ui::CDlgDestinationList> m_ui;
    QString m_helpTopic;
};

class CDlgDestinationFaxList : public CDlgDestinationList {
    Q_OBJECT
public:
    CDlgDestinationFaxList(const QString& helpTopic, QWidget* parent);
};

class CDlgDestinationRemoveList : public CDlgDestinationList {
    Q_OBJECT
public:
    CDlgDestinationRemoveList(const QString& helpTopic, QWidget* parent);
};
