#pragma once

#include <QString>
#include <memory>

#include "import/ImportFields.h"
#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CDlgImportToList;
}

// The list an import fills: an existing one chosen, or a new name typed. Whether the name is
// new is for the importer to find out.
class CDlgImportToList : public CDlgCentered {
    Q_OBJECT
public:
    ~CDlgImportToList() override;

    void accept() override;

    QString m_strListName;

protected:
    explicit CDlgImportToList(ImportListKind kind, QWidget* parent);

private:
    std::unique_ptr<Ui::CDlgImportToList> m_ui;
    ImportListKind m_kind;
};

class CDlgImportToFaxList : public CDlgImportToList {
public:
    explicit CDlgImportToFaxList(QWidget* parent)
        : CDlgImportToList(ImportListKind::FaxList, parent)
    {
    }
};

class CDlgImportToRemoveList : public CDlgImportToList {
public:
    explicit CDlgImportToRemoveList(QWidget* parent)
        : CDlgImportToList(ImportListKind::RemoveList, parent)
    {
    }
};
