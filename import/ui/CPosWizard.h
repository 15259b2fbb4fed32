#pragma once

#include <QVector>
#include <memory>

#include "import/ImportSheet.h"
#include "import/ImportUi.h"
#include "shell/ui/CDlgCentered.h"

namespace Ui {
class CPosWizard;
}
class CFieldPage;
class CDlgQuestion;

// "Position Mapping": one page per field of the target record, then the last step. Finish
// works on every page; Use default settings on the first page ends it at once.
class CPosWizard : public CDlgCentered {
    Q_OBJECT
public:
    ~CPosWizard() override;

    // Runs the wizard; on Finish the sheet gets every page's settings and, when the last page
    // was reached, its two choices.
    WizardResult Run();

protected:
    CPosWizard(ImportListKind kind, ImportSheet& sheet, const char* helpTopic, QWidget* parent);

private:
    void ShowPage(int index);
    bool StoreCurrentPage();
    void OnBack();
    void OnNext();
    void OnFinish();
    void TakeResults();

    std::unique_ptr<Ui::CPosWizard> m_ui;
    ImportListKind m_kind;
    ImportSheet& m_sheet;
    QVector<CFieldPage*> m_fieldPages;
    CDlgQuestion* m_lastPage = nullptr;
    WizardResult m_result = WizardResult::Cancel;
};

class CPBPosWizard : public CPosWizard {
public:
    CPBPosWizard(ImportSheet& sheet, QWidget* parent);
};

class CRemovePosWizard : public CPosWizard {
public:
    CRemovePosWizard(ImportSheet& sheet, QWidget* parent);
};
