/*
 * Shows file dialogs built from a Request, or in test mode records the request and answers from a
 * queue. Both public calls end in the inner Run, whose files pointer decides between one file and
 * several. The mutex guards the test state shared by all calls.
 */
#include "shell/ui/FileDialog.h"

#include <QFileDialog>
#include <deque>
#include <mutex>

namespace FileDialog {
namespace {
std::mutex g_mutex;
bool g_testMode = false;
std::deque<std::optional<Answer>> g_answers;
QList<Request> g_requests;

std::optional<Answer> Run(QWidget* parent, const Request& request, QStringList* files)
{
    {
        // The inner block releases the lock before the dialog runs; otherwise the test functions
        // would block until the operator had answered.
        std::lock_guard lock(g_mutex);
        if (g_testMode) {
            g_requests << request;
            if (g_answers.empty())
                return std::nullopt;
            std::optional<Answer> answer = g_answers.front();
            g_answers.pop_front();
            return answer;
        }
    }
    QFileDialog dialog(parent, request.title, request.initialFolder);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (files)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(request.open && request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to.
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = request.filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    // The index counts from 1, so 2 selects nameFilters()[1]; 0 or a number past the end leaves
    // the dialog's own choice.
    if (request.filterIndex >= 1 && request.filterIndex <= dialog.nameFilters().size())
        dialog.selectNameFilter(dialog.nameFilters()[request.filterIndex - 1]);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    if (files)
        *files = dialog.selectedFiles();
    // The dialog squeezes runs of blanks in the filters it keeps: look the choice up there.
    return Answer { dialog.selectedFiles().first(),
        int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1 };
}

} // namespace

std::optional<Answer> Run(QWidget* parent, const Request& request)
{
    return Run(parent, request, nullptr);
}

std::optional<QStringList> RunForFiles(QWidget* parent, const Request& request)
{
    QStringList files;
    const std::optional<Answer> answer = Run(parent, request, &files);
    if (!answer)
        return std::nullopt;
    // A queued test answer returns before files is filled, so its single path is wrapped in a
    // list.
    return files.isEmpty() ? QStringList { answer->path } : files;
}

void SetTestMode(bool on)
{
    // Switching the mode keeps queued answers and recorded requests.
    std::lock_guard lock(g_mutex);
    g_testMode = on;
}

void QueueAnswer(std::optional<Answer> answer)
{
    std::lock_guard lock(g_mutex);
    g_answers.push_back(std::move(answer));
}

// Taking the requests also empties the record, so the next call returns only newer ones.
QList<Request> TakeRequests()
{
    std::lock_guard lock(g_mutex);
    QList<Request> requests = g_requests;
    g_requests.clear();
    return requests;
}

} // namespace FileDialog
