/*
 * Collects the recipients, pages, format, cover page and times of one broadcast and turns them
 * into a queued CBroadcast. The constructor wires the widgets, then OnInitDialog fills them from
 * the ini settings and the fax-list database, and click handlers keep the cover and filter flags
 * in step. On Send, accept checks the dates first because GatherInput copies the times they yield,
 * then creates g_pSetupBroadcast and has PrepareRecipients work on it with this dialog as its
 * channel for messages and progress. Once queued the object is no longer the dialog's; on failure
 * the dialog deletes it.
 */
#include "broadcast/ui/CDlgBroadcastSetup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

#include <filesystem>
#include <new>

#include "broadcast/BroadcastQueue.h"
#include "broadcast/CBroadcast.h"
#include "broadcast/CoverPageFill.h"
#include "broadcast/FaxFormat.h"
#include "broadcast/SetupRules.h"
#include "broadcast/ui/CoverPageFiller.h"
#include "imaging/ui/CImgDoc.h"
#include "imaging/ui/ImageDocuments.h"
#include "outside/coverpage/ZelCp.h"
#include "outside/faxline/Calyx.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CDlgMultipleResolutions.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"
#include "ui_CDlgBroadcastSetup.h"

namespace {

constexpr const char* kCoverFilter = "Cover Page files (*.cpg);;Tiff files (*.tif *.tiff)";

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string S(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

// Only record numbers are collected during the enumeration; FillFaxListBox reads the entries
// themselves once it has finished.
int CountEntry(int recno, void* context)
{
    static_cast<std::vector<int>*>(context)->push_back(recno);
    return 1;
}

} // namespace

CDlgBroadcastSetup::CDlgBroadcastSetup(QWidget* parent, CImgDoc* doc)
    : CDlgCentered(parent)
    , m_pDoc(doc)
    , m_ui(std::make_unique<Ui::CDlgBroadcastSetup>())
{
    m_ui->setupUi(this);
    // The ids given here are what checkedId returns later, so they must agree with the numbers
    // used in the rest of the dialog. The groups belong to the dialog through their parent.
    const auto group = [this](std::initializer_list<std::pair<QAbstractButton*, int>> buttons) {
        auto* g = new QButtonGroup(this);
        for (auto [b, id] : buttons)
            g->addButton(b, id);
        return g;
    };
    m_pages = group({ { m_ui->allPagesRadio, 156 }, { m_ui->currentPageRadio, 157 } });
    m_filters = group({ { m_ui->filterMasterRadio, 3199 }, { m_ui->filterAssignedRadio, 3198 } });
    // These three ids must stay consecutive and in this order, because the format number is worked
    // out from them: 3236 is format 1 and 3238 is format 3.
    m_formats = group({ { m_ui->standardRadio, 3236 }, { m_ui->fineRadio, 3237 }, { m_ui->colourRadio, 3238 } });
    m_compressions
        = group({ { m_ui->group3OneDimRadio, 195 }, { m_ui->group3TwoDimRadio, 196 }, { m_ui->group4Radio, 197 } });
    connect(m_ui->typedNumberEdit, &QLineEdit::textChanged, this, &CDlgBroadcastSetup::UpdateSendButton);
    connect(m_ui->faxListsListWidget, &QListWidget::itemSelectionChanged, this, &CDlgBroadcastSetup::UpdateSendButton);
    connect(m_ui->clearButton, &QPushButton::clicked, m_ui->typedNumberEdit, &QLineEdit::clear);
    // The boxes use clicked, which Qt emits for the operator's clicks but not for setChecked.
    // Handlers can therefore correct their own box without being called again.
    connect(m_ui->coverPageCheckBox, &QCheckBox::clicked, this, &CDlgBroadcastSetup::OnCoverPage);
    connect(m_ui->filterCheckBox, &QCheckBox::clicked, this, &CDlgBroadcastSetup::OnFilterChanged);
    // The two filter flags are kept opposite by hand, since GatherInput reads the flags and not
    // the radio buttons.
    connect(m_ui->filterMasterRadio, &QRadioButton::clicked, this, [this] {
        m_bFilterMaster = 1;
        m_bFilterAssigned = 0;
    });
    connect(m_ui->filterAssignedRadio, &QRadioButton::clicked, this, [this] {
        m_bFilterAssigned = 1;
        m_bFilterMaster = 0;
    });
    connect(m_ui->localAreaCodesCheckBox, &QCheckBox::clicked, this, &CDlgBroadcastSetup::OnLocalAreaCodes);
    connect(m_ui->callingCardCheckBox, &QCheckBox::clicked, this, &CDlgBroadcastSetup::OnCallingCard);
    connect(m_formats, &QButtonGroup::idClicked, this, &CDlgBroadcastSetup::OnFaxFormat);
    // Only switching the box on looks at the pages again; switching it off keeps the format as it
    // stands.
    connect(m_ui->allOpenFilesCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            DetectPagesFormat();
    });
    connect(m_ui->allPagesRadio, &QRadioButton::clicked, this, &CDlgBroadcastSetup::DetectPagesFormat);
    connect(m_ui->sendButton, &QPushButton::clicked, this, &CDlgBroadcastSetup::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgBroadcastSetup::reject);
    connect(m_ui->helpButton, &QPushButton::clicked, this, [] { theApp.ShowHelpTopic("Sendwelling.htm"); });
    // Runs last because it needs the button groups, and because selecting the first fax list
    // should already reach UpdateSendButton.
    OnInitDialog();
}

CDlgBroadcastSetup::~CDlgBroadcastSetup() = default;

void CDlgBroadcastSetup::OnInitDialog()
{
    m_ui->sendButton->setEnabled(false);
    m_bCoverPage = m_bCoverTemplate = 0;
    // Without the database there is nothing to filter against, so the filter controls are
    // disabled. That disabled state is also what the code further down tests before it chooses a
    // default filter.
    if (!m_lists.OpenWhereTheyExist(theApp.m_szDatabaseFolder)) {
        m_ui->filterCheckBox->setChecked(false);
        m_ui->filterCheckBox->setEnabled(false);
        m_ui->filterMasterRadio->setEnabled(false);
        m_ui->filterAssignedRadio->setEnabled(false);
    }
    FillFaxLists();
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->startMonthEdit->setText(QString::number(now.date().month()));
    m_ui->startDayEdit->setText(QString::number(now.date().day()));
    m_ui->startYearEdit->setText(QString::number(now.date().year()));
    m_ui->startHourEdit->setText(QString::number(now.time().hour()));
    m_ui->startMinuteEdit->setText(QString::number(now.time().minute()));
    (ReadIniInt("Fax", "OnePage", 0) ? m_ui->currentPageRadio : m_ui->allPagesRadio)->setChecked(true);
    m_ui->allOpenFilesCheckBox->setChecked(ReadIniInt("Fax", "GroupImages", 0) != 0);
    // Ticked only when the option is on and its data has been entered, the same condition
    // OnCallingCard insists on when the operator ticks it.
    m_ui->callingCardCheckBox->setChecked(
        ReadIniInt("Fax", "Use_Calling_Card", 0) != 0 && ReadIniInt("Fax", "Dialing_Inicialized", 0) != 0);
    m_ui->localAreaCodesCheckBox->setChecked(
        ReadIniInt("Fax", "Use_Long_Distance", 0) != 0 && ReadIniInt("Long Distance Numbers", "Inicialized", 0) != 0);
    // Send stays disabled until a cover page is chosen, even though a fax list is already
    // selected. The page choice means nothing without a document, so it is fixed.
    if (theApp.m_bCoverOnly) {
        m_ui->sendButton->setEnabled(false);
        m_ui->allPagesRadio->setEnabled(false);
        m_ui->currentPageRadio->setEnabled(false);
        m_ui->currentPageRadio->setChecked(true);
    }
    if (m_ui->filterCheckBox->isEnabled()) {
        m_ui->filterCheckBox->setChecked(true);
        m_ui->filterMasterRadio->setChecked(true);
        m_bFilterMaster = 1;
        m_bFilterAssigned = 0;
    }
    m_ui->progressBar->hide();
    m_ui->statusLabel->hide();
    ZelCpSetOption(1);
    m_ui->group3OneDimRadio->setChecked(true);
    // The clamp guarantees that a button exists for the id: a stored 9 becomes 3 and gives 3236 +
    // 3 - 1 = 3238. Without it button() would return null and the call on it would crash.
    const int format = std::clamp(ReadIniInt("Methods_Settings", "Fax_Converting", 1), 1, 3);
    m_formats->button(3236 + format - 1)->setChecked(true);
    // setChecked does not emit idClicked, so the compression buttons have to be brought into line
    // by hand.
    OnFaxFormat();
    DetectPagesFormat();
}

// Fills the box with the names of the fax lists and selects the first. False means nothing was
// listed: no handle, a failed enumeration, or no readable entry.
bool FillFaxListBox(QListWidget* box, DBHANDLE faxLists, QWidget* parent)
{
    if (!faxLists)
        return false;
    std::vector<int> records;
    if (FaxLists_EnumItems(faxLists, "LISTNAME", CountEntry, &records) > 1) {
        MessageBox::Show(parent, "Could not list elemens of the FaxLists.dbf.", QMessageBox::Critical);
        return false;
    }
    for (int recno : records) {
        FaxListEntry entry {};
        // A record that cannot be read is left out and the remaining lists are still offered.
        if (FaxLists_GetItem(faxLists, recno, &entry) != 0)
            continue;
        // Creating the item with the box as its parent inserts it and gives the box ownership.
        auto* item = new QListWidgetItem(QString::fromUtf8(entry.listName), box);
        // The record number travels with the item, because GatherInput passes on record numbers;
        // rows would differ as soon as a record is skipped.
        item->setData(Qt::UserRole, recno);
    }
    if (box->count() == 0)
        return false;
    box->item(0)->setSelected(true);
    return true;
}

void CDlgBroadcastSetup::FillFaxLists()
{
    if (FillFaxListBox(m_ui->faxListsListWidget, m_lists.faxLists, this))
        m_ui->sendButton->setEnabled(!theApp.m_bCoverOnly);
}

int CDlgBroadcastSetup::IsTypedNumberValid() const
{
    // The :: is needed to reach the free function; without it the method would find itself.
    return ::IsTypedNumberValid(S(m_ui->typedNumberEdit)) ? 1 : 0;
}

// A typed number takes precedence over the lists. With the edit empty a selected list is enough,
// but once it holds "555x" Send is disabled even if a list is selected, because x is not an
// accepted character. In cover-only mode a cover page is required as well.
void CDlgBroadcastSetup::UpdateSendButton()
{
    const bool coverRule = !theApp.m_bCoverOnly || m_bCoverPage;
    if (m_ui->typedNumberEdit->text().isEmpty())
        m_ui->sendButton->setEnabled(!m_ui->faxListsListWidget->selectedItems().isEmpty() && coverRule);
    else
        m_ui->sendButton->setEnabled(IsTypedNumberValid() && coverRule);
}

// Decides by m_bCoverPage rather than by the box: a click with a cover page set drops it, a click
// without one tries to get one. The flags are set only at the points of success, so cancelling the
// file dialog or the filler leaves both at 0.
void CDlgBroadcastSetup::OnCoverPage()
{
    m_bCoverTemplate = 0;
    if (m_bCoverPage) {
        m_bCoverPage = 0;
    } else {
        std::string file = ReadIniString("Fax", "Cover Page file", "");
        if (file.empty() || !QFileInfo(Q(file)).isReadable()) {
            FileDialog::Request request;
            request.filters = kCoverFilter;
            request.initialFolder = Q(g_szProgramFolder);
            request.fileName = "*.cpg";
            request.mustExist = true;
            if (const auto answer = FileDialog::Run(this, request))
                file = answer->path.toStdString();
        }
        // Tested again because cancelling the file dialog leaves the stored name as it was, which
        // may be empty or unreadable.
        if (!file.empty() && QFileInfo(Q(file)).isReadable()) {
            if (IsTiffCoverFile(file)) {
                m_szCoverFile = file;
                m_bCoverPage = 1;
            } else {
                // The old fields are cleared before the typed number is filled in; the other way
                // round would wipe the number before the filler shows it.
                ClearCoverPageFields();
                SetFillerToFax(S(m_ui->typedNumberEdit));
                if (RunCoverPageFiller(this, file)) {
                    m_szCoverFile = file;
                    m_bCoverTemplate = 1;
                    m_bCoverPage = 1;
                }
            }
        }
    }
    // The click has already changed the tick, so it is set again from the outcome; after a cancel
    // it disappears.
    m_ui->coverPageCheckBox->setChecked(m_bCoverPage != 0);
    UpdateSendButton();
}

// Switching the filter on goes back to the master choice, whatever was chosen before; switching it
// off clears both flags, which GatherInput reads as no filter.
void CDlgBroadcastSetup::OnFilterChanged(bool on)
{
    m_ui->filterMasterRadio->setEnabled(on);
    m_ui->filterAssignedRadio->setEnabled(on);
    if (on)
        m_ui->filterMasterRadio->setChecked(true);
    m_bFilterMaster = on ? 1 : 0;
    m_bFilterAssigned = 0;
}

void CDlgBroadcastSetup::OnLocalAreaCodes(bool on)
{
    if (on && ReadIniInt("Long Distance Numbers", "Inicialized", 0) == 0) {
        MessageBox::Show(this,
            "You must specify at least one local area code in the Long Distance\nconfiguration in order to use this "
            "feature.",
            QMessageBox::Warning);
        m_ui->localAreaCodesCheckBox->setChecked(false);
    }
}

void CDlgBroadcastSetup::OnCallingCard(bool on)
{
    if (on && ReadIniInt("Fax", "Dialing_Inicialized", 0) == 0) {
        MessageBox::Show(this,
            "If you want to use the Calling Card option,\nyou should specify information about the Calling "
            "Card\non the Fax Configuration Dialog.",
            QMessageBox::Warning);
        m_ui->callingCardCheckBox->setChecked(false);
    }
}

void CDlgBroadcastSetup::OnFaxFormat()
{
    // The compression choices apply to the two black-and-white formats only, so they are greyed
    // for colour but keep their selection.
    const bool bilevel = SelectedFaxFormat() != kFaxFormatColour;
    for (QAbstractButton* b : m_compressions->buttons())
        b->setEnabled(bilevel);
}

int CDlgBroadcastSetup::SelectedFaxFormat() const
{
    // 3237 gives 3237 - 3236 + 1 = 2. With no button checked checkedId is -1, which comes out far
    // below zero and is raised to 1.
    return std::max(1, m_formats->checkedId() - 3236 + 1);
}

int CDlgBroadcastSetup::SelectedCompressionButton() const
{
    // checkedId is -1 when nothing is checked; one-dimensional Group 3 then stands in.
    return m_compressions->checkedId() < 0 ? 195 : m_compressions->checkedId();
}

// Describes either the open documents or just the dialog's own. The list is empty in cover-only
// mode unless the box for open files is ticked and some are open.
std::vector<DocumentPages> CDlgBroadcastSetup::Documents() const
{
    std::vector<DocumentPages> documents;
    std::vector<CImgDoc*> docs;
    if (m_ui->allOpenFilesCheckBox->isChecked())
        docs = OpenImageDocuments();
    else if (m_pDoc)
        docs.push_back(m_pDoc);
    for (CImgDoc* doc : docs) {
        DocumentPages pages;
        pages.pages = doc->m_nPages;
        pages.currentPage = doc->m_nCurPage;
        pages.path = doc->m_szPath;
        // This pointer and the lambda below refer to the open document itself, so the result must
        // be used while that document still exists.
        pages.current = &doc->m_hDIB;
        pages.modified = doc->IsModified();
        pages.loadPage = [doc](int p) { return doc->CopyOfPage(p); };
        documents.push_back(std::move(pages));
    }
    return documents;
}

void CDlgBroadcastSetup::DetectPagesFormat()
{
    const std::vector<DocumentPages> documents = Documents();
    // With no documents, or any result other than 0, the selected format is left alone.
    if (documents.empty() || DetectDocumentsFormat(documents, m_ui->currentPageRadio->isChecked()) != 0)
        return;
    if (m_ui->allOpenFilesCheckBox->isChecked() && ReadIniInt("Methods_Settings", "Convert_Before_Sending", 1) != 0) {
        CDlgMultipleResolutions notice(ReadIniInt("Methods_Settings", "Fax_Converting", 1), this);
        notice.exec();
    }
    // Read here afresh rather than before the notice, so a value stored while the notice was open
    // is the one used.
    const int format = std::clamp(ReadIniInt("Methods_Settings", "Fax_Converting", 1), 1, 3);
    m_formats->button(3236 + format - 1)->setChecked(true);
    OnFaxFormat();
}

int CDlgBroadcastSetup::ValidateDates()
{
    const auto edits = [](QLineEdit* m, QLineEdit* d, QLineEdit* y, QLineEdit* h, QLineEdit* mi) {
        // The braces fill the members by position, so the order has to stay month, day, year,
        // hour, minute.
        return DateTimeEdits { S(m), S(d), S(y), S(h), S(mi) };
    };
    const DateCheck check = CheckBroadcastDates(edits(m_ui->startMonthEdit, m_ui->startDayEdit, m_ui->startYearEdit,
                                                    m_ui->startHourEdit, m_ui->startMinuteEdit),
        edits(m_ui->endMonthEdit, m_ui->endDayEdit, m_ui->endYearEdit, m_ui->endHourEdit, m_ui->endMinuteEdit),
        std::time(nullptr));
    if (!check.ok) {
        MessageBox::Show(this, Q(check.message), QMessageBox::Warning);
        (check.onEnd ? m_ui->endMonthEdit : m_ui->startMonthEdit)->setFocus();
        return 0;
    }
    // The start keeps the seconds of now, as the broadcast's folder name shows.
    m_tStart = check.start + std::time(nullptr) % 60;
    // -1 when the end edits were left empty, meaning the broadcast has no end time.
    m_tEnd = check.end;
    return 1;
}

// Takes a snapshot of the widgets and flags. ValidateDates must have run, as the times come from
// its members, and the database must still be open, as its handles are passed on without being
// copied.
PreparationInput CDlgBroadcastSetup::GatherInput() const
{
    PreparationInput in;
    in.typedNumber = S(m_ui->typedNumberEdit);
    in.faxLists = m_lists.faxLists;
    in.assignList = m_lists.assignList;
    in.listEntries = m_ui->faxListsListWidget->count();
    for (int i = 0; i < m_ui->faxListsListWidget->count(); ++i)
        if (m_ui->faxListsListWidget->item(i)->isSelected())
            in.selectedLists.push_back(m_ui->faxListsListWidget->item(i)->data(Qt::UserRole).toInt());
    in.allOpenFiles = m_ui->allOpenFilesCheckBox->isChecked();
    in.useCallingCard = m_ui->callingCardCheckBox->isChecked();
    in.useLocalAreaCodes = m_ui->localAreaCodesCheckBox->isChecked();
    in.filter = m_bFilterMaster ? RemoveFilter::Master
        : m_bFilterAssigned     ? RemoveFilter::Assigned
                                : RemoveFilter::None;
    in.coverPage = m_bCoverPage != 0;
    in.coverTemplate = m_bCoverTemplate != 0;
    in.coverFile = m_szCoverFile;
    in.start = m_tStart;
    in.end = m_tEnd;
    in.pages.currentOnly = m_ui->currentPageRadio->isChecked();
    in.pages.faxFormat = SelectedFaxFormat();
    in.pages.compressionButton = SelectedCompressionButton();
    in.documents = Documents();
    in.coverOnly = theApp.m_bCoverOnly;
    return in;
}

int CDlgBroadcastSetup::PrepareRecipients()
{
    // The dialog passes itself as the last argument, so preparation can report and ask through the
    // methods further down.
    return ::PrepareRecipients(*g_pSetupBroadcast, GatherInput(), *this);
}

void ShowNoFaxPortMessage(QWidget* parent)
{
    // Both settings count as 1 when absent. Only if weekdays and weekends are both open all day is
    // the shorter text used; otherwise the schedule may be the reason no port is open, and the
    // text mentions it.
    if (ReadIniInt("Port Scheduling", "WholeWeekdays", 1) == 1
        && ReadIniInt("Port Scheduling", "WholeWeekends", 1) == 1)
        MessageBox::Show(parent,
            "Currently there is no fax port open. If at least one fax port is not open, the  broadcast will not start. "
            "To open a port please go to the Fax menu, click Open and select the menu option that corresponds to your "
            "fax modem or board.",
            QMessageBox::Information);
    else
        MessageBox::Show(parent,
            "Currently there is no fax port open. If you are using port scheduling, please make sure that at least one "
            "fax port is scheduled to be opened when the broadcast is scheduled to start. To reschedule ports, please "
            "go to the Fax menu and select Port Scheduling.\nIf you are not using Port Scheduling, please perform the "
            "following operation: Go to the Fax menu, click Open and select the menu option that corresponds to your "
            "fax modem or board. At least one fax port must be open in order for the  broadcast to start. ",
            QMessageBox::Information);
}

void CDlgBroadcastSetup::accept()
{
    // Undoes a shorter dial time-out a phone-book test may have left, on every open port.
    for (TCCommPure* port : theApp.m_pPorts)
        if (port)
            SetCommandTimeout(port, kCommandTimeoutDial, 90000);
    // Checked before anything is created, and the only failure that keeps the dialog open for
    // correction. The later ones show a message or return from preparation and then close it.
    if (!ValidateDates())
        return;
    // The nothrow form returns null when memory runs out, which the next test relies on; plain new
    // would throw instead.
    g_pSetupBroadcast = new (std::nothrow) CBroadcast;
    if (!g_pSetupBroadcast) {
        MessageBox::Show(this, "Not enough memory to start broadcast!", QMessageBox::Critical);
    } else if (!g_pSetupBroadcast->m_hMutex) {
        delete g_pSetupBroadcast;
        g_pSetupBroadcast = nullptr;
        MessageBox::Show(this, "Unable to create mutex for broadcast!", QMessageBox::Critical);
    } else if (!PrepareRecipients()) {
        delete g_pSetupBroadcast;
        g_pSetupBroadcast = nullptr;
    } else if (EnqueueBroadcast(g_pSetupBroadcast)) {
        theApp.SaveBroadcastEntry(g_pSetupBroadcast);
        // Cleared without a delete, because the queue holds the broadcast from here on.
        g_pSetupBroadcast = nullptr;
        if (theApp.m_nOpenPorts == 0)
            ShowNoFaxPortMessage(this);
    } else {
        MessageBox::Show(this, kQueueFullText, QMessageBox::Critical);
        std::error_code ignored;
        // Preparation has already put files in the broadcast's folder, so it is removed too. This
        // must come before the delete, which takes the folder's name with it; an error in removing
        // is ignored.
        std::filesystem::remove_all(g_pSetupBroadcast->m_strFolder, ignored);
        delete g_pSetupBroadcast;
        g_pSetupBroadcast = nullptr;
    }
    // Closed only now because preparation reads the lists through these handles.
    m_lists.Close();
    QDialog::accept();
    // Done after the dialog has been accepted and on failures too; it concerns whatever is first
    // in the queue, not necessarily the broadcast just set up.
    MakeFirstQueuedCurrent();
}

// The lists are the only thing to release here, since the broadcast object is not created before
// accept.
void CDlgBroadcastSetup::reject()
{
    m_lists.Close();
    QDialog::reject();
}

void CDlgBroadcastSetup::Information(const std::string& text)
{
    MessageBox::Show(this, Q(text), QMessageBox::Information);
}

void CDlgBroadcastSetup::Error(const std::string& text)
{
    MessageBox::Show(this, Q(text), QMessageBox::Critical);
}

bool CDlgBroadcastSetup::AskYesNo(const std::string& text)
{
    // Closing the box without an answer counts as no, since only Yes gives true.
    return MessageBox::Show(this, Q(text), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void CDlgBroadcastSetup::SetWaitCursor(bool on)
{
    // Qt keeps override cursors on a stack, so each switch on needs its own switch off. A switch
    // off with nothing on the stack does nothing.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void CDlgBroadcastSetup::ShowListProgress(bool visible)
{
    m_ui->progressBar->setVisible(visible);
    m_ui->statusLabel->setVisible(visible);
}

void CDlgBroadcastSetup::SetStatusText(const std::string& text)
{
    m_ui->statusLabel->setText(Q(text));
}

void CDlgBroadcastSetup::SetProgressRange(int maximum, int step)
{
    m_ui->progressBar->setRange(0, maximum);
    m_ui->progressBar->setValue(0);
    m_nProgressStep = step;
}

void CDlgBroadcastSetup::StepProgress()
{
    // Capped at the maximum because a progress bar ignores a value beyond its range: with maximum
    // 10 and step 4 it goes 4, 8, 10 and does not stick at 8.
    m_ui->progressBar->setValue(std::min(m_ui->progressBar->maximum(), m_ui->progressBar->value() + m_nProgressStep));
}

void CDlgBroadcastSetup::ResetProgress()
{
    m_ui->progressBar->setValue(0);
}

void CDlgBroadcastSetup::ShowCopyProgress(bool visible)
{
    // Repeated calls with the same value change nothing: the window is created on the first show
    // and deleted on the first hide.
    if (visible && !m_copyProgress) {
        m_copyProgress = new QProgressDialog(parentWidget() ? parentWidget() : this);
        // No cancel button, because nothing in this dialog would act on it.
        m_copyProgress->setCancelButton(nullptr);
        m_copyProgress->setRange(0, 100);
        m_copyProgress->show();
    } else if (!visible && m_copyProgress) {
        delete m_copyProgress;
        // The null marks the window as gone, so SetCopyProgress does nothing and a later show
        // creates a new one.
        m_copyProgress = nullptr;
        if (parentWidget())
            parentWidget()->activateWindow();
    }
}

void CDlgBroadcastSetup::SetCopyProgress(int percent)
{
    if (m_copyProgress)
        m_copyProgress->setValue(percent);
}

void CDlgBroadcastSetup::ProcessEvents()
{
    // Lets the window repaint during preparation while clicks and keys are held back until later.
    // Otherwise Send or Cancel could be pressed again in the middle of accept, and Cancel would
    // close the lists still being read.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
