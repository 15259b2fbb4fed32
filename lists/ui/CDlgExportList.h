#pragma once

#include <memory>

#include "lists/ContactRows.h"
#include "lists/ui/WidgetFeedback.h"
#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgExportList;
}

// Writes one list of the kind to a comma-separated file the import reads back. No Cancel:
// Escape and the close box end it without exporting.
class CDlgExportList : public CDlgCentered {
    Q_OBJECT
public:
    ~CDlgExportList() override;

protected:
    CDlgExportList(ContactListKind kind, QWidget* parent);

private:
    void OnContinue();

    std::unique_ptr<Ui::CDlgExportList> m_ui;
    ContactListKind m_kind;
    WidgetFeedback m_work;
};

class CDlgExportFaxList : public CDlgExportList {
    Q_OBJECT
public:
    explicit CDlgExportFaxList(QWidget* parent);
};

class CDlgExportRemoveList : public CDlgExportList {
    Q_OBJECT
public:
    explicit CDlgExportRemoveList(QWidget* parent);
};
