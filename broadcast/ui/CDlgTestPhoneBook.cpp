/*
 * Sets up a phone-book test and follows it to its end. OnInitDialog opens the lists and fills the
 * box; accept() checks the time-out, stops a running broadcast if the operator agrees, then
 * builds, prepares and queues a test broadcast and shows its progress. The shared preparation code
 * reports back through the overrides at the end, which put its messages and questions over this
 * dialog. g_pSetupBroadcast points at the new broadcast only while it is prepared and queued.
 */
#include "broadcast/ui/CDlgTestPhoneBook.h"

#include <QApplication>
#include <new>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/ui/CDlgBroadcastSetup.h"
#include "broadcast/ui/CDlgTestProgress.h"
#include "outside/faxline/Calyx.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ProgramIcon.h"
#include "ui_CDlgTestPhoneBook.h"

CDlgTestPhoneBook::CDlgTestPhoneBook(QWidget* parent)
    : CDlgCentered(parent)
    , m_ui(std::make_unique<Ui::CDlgTestPhoneBook>())
{
    m_ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    connect(m_ui->faxListsListWidget, &QListWidget::itemSelectionChanged, this,
        [this] { m_ui->startButton->setEnabled(!m_ui->faxListsListWidget->selectedItems().isEmpty()); });
    connect(m_ui->filterCheckBox, &QCheckBox::toggled, this, &CDlgTestPhoneBook::OnFilterToggled);
    // clicked comes from the operator only, not from setChecked(), so OnFilterToggled has to set
    // the two flags itself. Each handler clears the other flag, so at most one is 1.
    connect(m_ui->filterMasterRadio, &QRadioButton::clicked, this, [this] {
        m_bFilterMaster = 1;
        m_bFilterAssigned = 0;
    });
    connect(m_ui->filterAssignedRadio, &QRadioButton::clicked, this, [this] {
        m_bFilterAssigned = 1;
        m_bFilterMaster = 0;
    });
    connect(m_ui->startButton, &QPushButton::clicked, this, &CDlgTestPhoneBook::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgTestPhoneBook::reject);
    connect(m_ui->helpButton, &QToolButton::clicked, this, [] { theApp.ShowHelpTopic("Phone_Book_Testing.htm"); });
    // Runs after the connections are made, so that the changes it makes to the controls reach
    // their handlers.
    OnInitDialog();
}

CDlgTestPhoneBook::~CDlgTestPhoneBook() = default;

void CDlgTestPhoneBook::OnInitDialog()
{
    m_ui->startButton->setEnabled(false);
    // If this fails the filter controls are switched off, and the isEnabled() test further down
    // then leaves both filter flags at 0.
    if (!m_lists.OpenWhereTheyExist(theApp.m_szDatabaseFolder)) {
        m_ui->filterCheckBox->setChecked(false);
        m_ui->filterCheckBox->setEnabled(false);
        m_ui->filterMasterRadio->setEnabled(false);
        m_ui->filterAssignedRadio->setEnabled(false);
    }
    const bool listed = FillFaxListBox(m_ui->faxListsListWidget, m_lists.faxLists, this);
    // The box starts checked only when both settings are nonzero.
    m_ui->localAreaCodesCheckBox->setChecked(ReadProfileInt("Fax", "Use_Long_Distance", 0) != 0
        && ReadIniInt("Long Distance Numbers", "Inicialized", 0) != 0);
    if (m_ui->filterCheckBox->isEnabled()) {
        m_ui->filterCheckBox->setChecked(true);
        // toggled is sent only when the state changes, so this call covers a box that the form
        // already had checked. Running the handler twice gives the same result.
        OnFilterToggled(true);
    }
    m_ui->startButton->setEnabled(listed);
    m_ui->dialTimeoutEdit->setText(QString::number(m_nDialTimeout));
}

void CDlgTestPhoneBook::OnFilterToggled(bool on)
{
    m_ui->filterMasterRadio->setEnabled(on);
    m_ui->filterAssignedRadio->setEnabled(on);
    if (on)
        m_ui->filterMasterRadio->setChecked(true);
    // Switching the filter on starts again with the master choice. Switching it off clears both
    // flags, which PrepareRecipients turns into RemoveFilter::None.
    m_bFilterMaster = on ? 1 : 0;
    m_bFilterAssigned = 0;
}

void CDlgTestPhoneBook::accept()
{
    bool number = false;
    m_nDialTimeout = m_ui->dialTimeoutEdit->text().trimmed().toInt(&number);
    m_bRemoveBadNumbers = m_ui->removeBadNumbersCheckBox->isChecked() ? 1 : 0;
    // Empty or non-numeric text leaves number false. The limits themselves, 10 and 120, are
    // accepted.
    if (!number || m_nDialTimeout < 10 || m_nDialTimeout > 120) {
        MessageBox::Show(
            this, QStringLiteral("Value of the Dial timeout has to be between 10 and 120!"), QMessageBox::Warning);
        return;
    }
    if (g_pCurrentBroadcast.load()) {
        // The question is about resuming the broadcast, so Yes gives up the test and No stops the
        // broadcast.
        if (MessageBox::Show(this,
                QStringLiteral("Broadcasting is in progress! You can start the test only if you abort "
                               "broadcasting.\nDo you want to resume broadcasting and cancel the test?"),
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            return;
        theApp.OnStopBroadcast();
        CDlgTestProgress waiting(false, 0, this);
        // The wait ends as Rejected when its minute has run out, after 600 ticks of 100 ms, and
        // the test then goes on.
        if (waiting.exec() == QDialog::Accepted)
            return; // the operator stopped the wait
    }
    if (theApp.m_nOpenPorts == 0) {
        ShowNoFaxPortMessage(this);
        m_lists.Close();
        QDialog::accept();
        return;
    }
    // The dial time-out of every open port (the next broadcast's Send sets it back).
    for (TCCommPure* port : theApp.m_pPorts)
        if (port)
            SetCommandTimeout(port, kCommandTimeoutDial, m_nDialTimeout * 1000);
    // The nothrow form returns null when memory runs out, so the message below can be shown; plain
    // new would throw instead.
    CBroadcast* test = new (std::nothrow) CBroadcast;
    if (!test) {
        MessageBox::Show(this, QStringLiteral("Not enough memory to start broadcast!"), QMessageBox::Critical);
        return;
    }
    if (!test->m_hMutex) {
        delete test;
        MessageBox::Show(this, QStringLiteral("Unable to create mutex for broadcast!"), QMessageBox::Critical);
        return;
    }
    test->m_bTestMode = 1;
    // Must be set before PrepareRecipients(), which fills the broadcast this points at. It is
    // cleared below whether or not the test was queued.
    g_pSetupBroadcast = test;
    bool queued = false;
    // This method owns the object until EnqueueBroadcast succeeds: with no recipients or a full
    // queue it is deleted here, and once queued it is not.
    if (!PrepareRecipients()) {
        delete test;
    } else if (EnqueueBroadcast(test)) {
        // Not saved: a test that is cut off is not taken up again after a restart.
        queued = true;
    } else {
        MessageBox::Show(this, kQueueFullText, QMessageBox::Critical);
        delete test;
    }
    g_pSetupBroadcast = nullptr;
    // Copied before MakeFirstQueuedCurrent(), so the progress dialog needs only the number and not
    // the broadcast object. It is 0 when the test was deleted.
    const int recipients = queued ? test->m_nRecipients : 0;
    m_lists.Close();
    QDialog::accept();
    MakeFirstQueuedCurrent();
    if (queued && recipients > 0) {
        theApp.m_bTestRunning = true;
        // This dialog has already been closed by QDialog::accept(), so the progress window takes
        // its parent instead.
        CDlgTestProgress progress(true, recipients, parentWidget());
        progress.exec();
        // CDlgTestProgress::accept() clears this too; here it also covers a progress window closed
        // in another way.
        theApp.m_bTestRunning = false;
    }
}

int CDlgTestPhoneBook::PrepareRecipients()
{
    PreparationInput in;
    in.faxLists = m_lists.faxLists;
    in.assignList = m_lists.assignList;
    in.listEntries = m_ui->faxListsListWidget->count();
    for (QListWidgetItem* item : m_ui->faxListsListWidget->selectedItems())
        in.selectedLists.push_back(item->data(Qt::UserRole).toInt());
    in.useLocalAreaCodes = m_ui->localAreaCodesCheckBox->isChecked();
    in.filter = m_bFilterMaster ? RemoveFilter::Master
        : m_bFilterAssigned     ? RemoveFilter::Assigned
                                : RemoveFilter::None;
    in.start = std::time(nullptr);
    in.phoneBookTest = true;
    in.dialTimeout = m_nDialTimeout;
    in.removeBadNumbers = m_bRemoveBadNumbers != 0;
    // The leading :: is needed, because inside the class the plain name finds this method, which
    // takes no arguments.
    return ::PrepareRecipients(*g_pSetupBroadcast, in, *this);
}

void CDlgTestPhoneBook::reject()
{
    m_lists.Close();
    QDialog::reject();
}

void CDlgTestPhoneBook::Information(const std::string& text)
{
    MessageBox::Show(this, QString::fromStdString(text), QMessageBox::Information);
}

void CDlgTestPhoneBook::Error(const std::string& text)
{
    MessageBox::Show(this, QString::fromStdString(text), QMessageBox::Critical);
}

bool CDlgTestPhoneBook::AskYesNo(const std::string& text)
{
    // Whatever is not Yes counts as no.
    return MessageBox::Show(
               this, QString::fromStdString(text), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void CDlgTestPhoneBook::SetWaitCursor(bool on)
{
    // Qt keeps override cursors on a stack, so each call with true needs one with false.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CDlgTestPhoneBook::ProcessEvents()
{
    QCoreApplication::processEvents();
}
