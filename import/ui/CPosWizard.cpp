/*
 * Leads the operator through one page per field and a last page of options, then copies the
 * answers into the ImportSheet. Back, Next and Finish first store the current page, and a refusal
 * keeps the operator there. The sheet is written on Finish alone; cancelling or choosing the
 * defaults leaves it as it was, and Run tells the caller which of these happened.
 */
#include "import/ui/CPosWizard.h"

#include "import/FieldPages.h"
#include "import/ui/CDlgQuestion.h"
#include "import/ui/CFieldPage.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CPosWizard.h"

CPosWizard::CPosWizard(ImportListKind kind, ImportSheet& sheet, const char* helpTopic, QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CPosWizard>())
    , m_kind(kind)
    , m_sheet(sheet)
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    auto pages = FieldPagesOf(kind);
    for (size_t i = 0; i < pages.size(); ++i) {
        auto* page = new CFieldPage(pages[i], i == 0, sheet.split, this);
        // Closes the wizard without storing any page. The button behind this signal is visible on
        // the first page only.
        connect(page, &CFieldPage::useDefaultSettings, this, [this] {
            m_result = WizardResult::UseDefaults;
            done(QDialog::Accepted);
        });
        m_fieldPages << page;
        m_ui->pagesStackedWidget->addWidget(page);
    }
    m_lastPage = new CDlgQuestion(this);
    m_ui->pagesStackedWidget->addWidget(m_lastPage);

    connect(m_ui->backButton, &QPushButton::clicked, this, &CPosWizard::OnBack);
    connect(m_ui->nextButton, &QPushButton::clicked, this, &CPosWizard::OnNext);
    connect(m_ui->finishButton, &QPushButton::clicked, this, &CPosWizard::OnFinish);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Copied into a string that the lambda owns, so the help button does not depend on the
    // caller's pointer.
    const std::string topic = helpTopic;
    connect(m_ui->helpButton, &QToolButton::clicked, this, [topic] { theApp.ShowHelpTopic(topic.c_str()); });
    ShowPage(0);
}

CPosWizard::~CPosWizard() = default;

CPBPosWizard::CPBPosWizard(ImportSheet& sheet, QWidget* parent)
    : CPosWizard(ImportListKind::FaxList, sheet, "Import_Fax_Lists.htm", parent)
{
}

CRemovePosWizard::CRemovePosWizard(ImportSheet& sheet, QWidget* parent)
    : CPosWizard(ImportListKind::RemoveList, sheet, "Import_Remove_Lists.htm", parent)
{
}

WizardResult CPosWizard::Run()
{
    // Set first because closing or rejecting the dialog sets no result of its own.
    m_result = WizardResult::Cancel;
    exec();
    return m_result;
}

void CPosWizard::ShowPage(int index)
{
    m_ui->pagesStackedWidget->setCurrentIndex(index);
    // The options page sits right after the field pages: with 3 of them, indexes 0 to 2 are fields
    // and 3 is the last step.
    const bool last = index == m_fieldPages.size();
    const bool first = index == 0;
    m_ui->backButton->setVisible(!first);
    m_ui->backButton->setEnabled(!first);
    m_ui->nextButton->setEnabled(!last);
    // Finish is offered on every page, so pages further on may never have been opened.
    m_ui->finishButton->setEnabled(true);
    m_ui->pageTitleLabel->setText(
        last ? QStringLiteral("Last Step...") : QString::fromUtf8(m_fieldPages[index]->Text().caption));
}

// False when a field page refuses its settings; the options page has nothing to refuse.
bool CPosWizard::StoreCurrentPage()
{
    int index = m_ui->pagesStackedWidget->currentIndex();
    if (index == m_fieldPages.size()) {
        m_lastPage->Leave();
        return true;
    }
    return m_fieldPages[index]->StoreSettings();
}

void CPosWizard::OnBack()
{
    int index = m_ui->pagesStackedWidget->currentIndex();
    if (index > 0 && StoreCurrentPage())
        ShowPage(index - 1);
}

void CPosWizard::OnNext()
{
    int index = m_ui->pagesStackedWidget->currentIndex();
    if (index < m_fieldPages.size() && StoreCurrentPage())
        ShowPage(index + 1);
}

void CPosWizard::OnFinish()
{
    if (!StoreCurrentPage())
        return;
    TakeResults();
    m_result = WizardResult::Finish;
    done(QDialog::Accepted);
}

void CPosWizard::TakeResults()
{
    // A page that was never stored hands over its initial mapping. The slot comes from
    // FieldIndexOfPage, as page order need not be the sheet's order.
    for (int page = 0; page < m_fieldPages.size(); ++page)
        m_sheet.pages[FieldIndexOfPage(m_kind, size_t(page))] = m_fieldPages[page]->Mapping();
    // Finishing before the last page was left keeps the sheet's own values for these two options.
    if (m_lastPage->m_bVisited) {
        m_sheet.stopOnInvalid = m_lastPage->m_bStopOnInvalid;
        m_sheet.skipFirstRecord = m_lastPage->m_bSkipFirstRecord;
    }
}
