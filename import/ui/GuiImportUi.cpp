/*
 * Answers an import's questions with dialogs and message boxes. Message, Ask, Statistics and the
 * two edit methods go through OnGuiThread, so a worker thread may call them and waits for the
 * answer. The choosers and RunWizard open their dialogs directly and therefore belong on the
 * user-interface thread. RunWorker ties the two sides together: it runs the import on a second
 * thread while an event loop here keeps serving the calls that thread sends over.
 */
#include "import/ui/GuiImportUi.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <thread>

#include "import/ui/CDlgImportProgress.h"
#include "import/ui/CDlgImportToList.h"
#include "import/ui/CDlgPhoneBookDelimiter.h"
#include "import/ui/CPosWizard.h"
#include "lists/ContactRows.h"
#include "lists/ui/CDlgAddContact.h"
#include "lists/ui/CDlgAddRemoveContact.h"
#include "shell/CBroadcastApp.h"
#include "shell/SettingsStore.h"
#include "shell/ui/FileDialog.h"
#include "shell/ui/MessageBox.h"

namespace {

// Runs work on the user-interface thread and returns when it is done.
void OnGuiThread(const std::function<void()>& work)
{
    // A blocking queued call to the caller's own thread would wait for itself, so on that thread
    // the work runs directly. On both paths the work has finished on return, which is why callers
    // may capture their locals by reference.
    if (QThread::currentThread() == qApp->thread())
        work();
    else
        QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
}

QMessageBox::Icon BoxIcon(ImportIcon icon)
{
    switch (icon) {
    case ImportIcon::Information:
        return QMessageBox::Information;
    case ImportIcon::Question:
        return QMessageBox::Question;
    case ImportIcon::Exclamation:
        return QMessageBox::Warning;
    case ImportIcon::Stop:
        return QMessageBox::Critical;
    }
    // Reached by a value not listed above; the box then has no icon.
    return QMessageBox::NoIcon;
}

} // namespace

void GuiImportUi::Message(const std::string& text, ImportIcon icon)
{
    OnGuiThread([&] { MessageBox::Show(m_owner, QString::fromStdString(text), BoxIcon(icon)); });
}

ImportAnswer GuiImportUi::Ask(const std::string& text, bool withCancel)
{
    QMessageBox::StandardButton answer = QMessageBox::No;
    OnGuiThread([&] {
        auto buttons = QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton);
        answer = MessageBox::Show(m_owner, QString::fromStdString(text), QMessageBox::Question, buttons);
    });
    // What is neither Yes nor No counts as Cancel, even when withCancel is false and the box had
    // no such button.
    return answer == QMessageBox::Yes ? ImportAnswer::Yes
        : answer == QMessageBox::No   ? ImportAnswer::No
                                      : ImportAnswer::Cancel;
}

void GuiImportUi::Statistics(const std::string& text)
{
    OnGuiThread([&] {
        MessageBox::Show(m_owner, QString::fromStdString(text), QMessageBox::Information, QMessageBox::Ok,
            QMessageBox::NoButton, QStringLiteral("Import Statistics"));
    });
}

// Writes *path only when it returns true.
bool GuiImportUi::ChooseImportFile(ImportListKind kind, std::string* path)
{
    // The place of Supported Files in the filter string below, counted from 1; reordering the
    // filters means changing it too.
    constexpr int kSupportedFiles = 4;
    FileDialog::Request request;
    request.title
        = kind == ImportListKind::FaxList ? QStringLiteral("Fax List Import") : QStringLiteral("Remove List Import");
    request.filters = QStringLiteral("Comma-separated values format (*.csv);;ASCII files (*.txt);;"
                                     "Broadcast log files (*.log);;Supported Files (*.log *.txt *.csv);;All files (*)");
    request.filterIndex = kSupportedFiles;
    request.mustExist = true;
    std::optional<FileDialog::Answer> answer = FileDialog::Run(m_owner, request);
    if (!answer)
        return false;
    // The dialog opens on Supported Files each time, not on the stored setting. Choosing that
    // preset leaves the stored number alone; another filter, such as 2 for text files, replaces
    // it.
    if (answer->filterIndex != kSupportedFiles)
        WriteIniInt("Phone Book", "Filter", answer->filterIndex);
    *path = answer->path.toStdString();
    return true;
}

std::optional<int> GuiImportUi::ChooseDelimiter(ImportListKind kind)
{
    // The phone-book dialog derives from the remove-list one, so a single pointer serves both and
    // the choice is read from the shared base.
    std::unique_ptr<CDlgRemoveListDelimiter> dialog;
    if (kind == ImportListKind::FaxList)
        dialog = std::make_unique<CDlgPhoneBookDelimiter>(m_owner);
    else
        dialog = std::make_unique<CDlgRemoveListDelimiter>(m_owner);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->m_nDelimiter;
}

std::optional<std::string> GuiImportUi::ChooseTargetList(ImportListKind kind)
{
    std::unique_ptr<CDlgImportToList> dialog;
    if (kind == ImportListKind::FaxList)
        dialog = std::make_unique<CDlgImportToFaxList>(m_owner);
    else
        dialog = std::make_unique<CDlgImportToRemoveList>(m_owner);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->m_strListName.toStdString();
}

// The delimiter goes unused. Each wizard is a temporary that lives until Run has returned, and the
// settings reach the caller through sheet.
WizardResult GuiImportUi::RunWizard(ImportSheet& sheet, char)
{
    if (sheet.Kind() == ImportListKind::FaxList)
        return CPBPosWizard(sheet, m_owner).Run();
    return CRemovePosWizard(sheet, m_owner).Run();
}

namespace {

// Read anew for each edit, with 1 as the default for both settings.
DisplayForms CurrentDisplayForms()
{
    return { ReadIniInt("Date_Format", "Date", 1), ReadIniInt("Date_Format", "Time", 1) };
}

// The change dialog over a record; OK takes the edited texts back, the rest of the record
// (faxes sent, last date sent) stays.
template <typename Dialog, typename Record>
bool EditRecord(QWidget* owner, Record& record, ContactCells (*toRow)(const Record&, const DisplayForms&),
    Record (*fromRow)(const ContactCells&, const DisplayForms&))
{
    bool edited = false;
    OnGuiThread([&] {
        // Read once and used for both conversions: with different settings on the way back, a date
        // shown day first could be taken as month first.
        const DisplayForms forms = CurrentDisplayForms();
        ContactCells cells = toRow(record, forms);
        Dialog dialog(owner, QStringLiteral("Edit Imported Person"));
        dialog.SetFields(cells);
        if (dialog.exec() != QDialog::Accepted)
            return;
        ContactCells typed = dialog.Fields();
        // The dialog may return fewer texts than the row has. With 12 texts for a fax row of 14
        // cells, cells 12 and 13 keep the fax count and last date; the smaller size also guards
        // against a longer answer.
        std::copy_n(typed.begin(), std::min(typed.size(), cells.size()), cells.begin());
        record = fromRow(cells, forms);
        edited = true;
    });
    return edited;
}

} // namespace

bool GuiImportUi::EditImportedContact(ContactRecord& record)
{
    return EditRecord<CDlgEditContact>(m_owner, record, &ContactRowFromRecord, &ContactRecordFromRow);
}

bool GuiImportUi::EditImportedRemoveContact(RemoveContactRecord& record)
{
    return EditRecord<CDlgEditRemoveContact>(m_owner, record, &RemoveRowFromRecord, &RemoveRecordFromRow);
}

void GuiImportUi::RunWorker(const std::function<void()>& worker, ImportProgress& progress)
{
    // The pointer turns null if the window is deleted while the import runs, hence the test before
    // closing it.
    QPointer<CDlgImportProgress> window = new CDlgImportProgress(progress, m_owner);
    window->show();
    // Points into the caller's progress object, so it must be cleared again before this method
    // returns.
    theApp.m_pImportStop = &progress.stop; // closing the main window stops the import too
    // The worker may show dialogs through this thread: its events keep flowing until the
    // worker says it has ended.
    QEventLoop waiting;
    // The quit is queued so that it also works when the worker ends before exec has started: it is
    // then delivered inside exec, where a direct call would be lost. An exception leaving the
    // worker would terminate the program.
    std::thread thread([&] {
        worker();
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waiting.exec();
    // A thread object destroyed without a join terminates the program. The wait is short, because
    // the worker has already posted its quit.
    thread.join();
    theApp.m_pImportStop = nullptr;
    if (window)
        window->close();
}
