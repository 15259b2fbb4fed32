/*
 * Runs a file dialog, or in test mode plays back a queued answer instead. Run records the options
 * it was given, then takes the oldest answer; TakeShown hands over that record and empties it. The
 * mode, queue and record are shared by the whole program.
 */
#include "outside/coverpage/ui/CpFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <deque>

namespace CpFileDialog {
namespace {
bool g_testMode = false;
std::deque<Result> g_answers;
QList<Options> g_shown;
} // namespace

Result Run(QWidget* owner, const Options& options)
{
    if (g_testMode) {
        g_shown << options;
        // The request is already recorded at this point, so a dialog cancelled for lack of an
        // answer still appears in TakeShown.
        if (g_answers.empty())
            return {};
        Result answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }
    QFileDialog dialog(owner, options.title);
    dialog.setAcceptMode(options.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(options.save || !options.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters(options.filters);
    // An index outside the list leaves the dialog's own choice of filter.
    if (options.filterIndex >= 1 && options.filterIndex <= dialog.nameFilters().size())
        dialog.selectNameFilter(dialog.nameFilters()[options.filterIndex - 1]);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (!options.initialPath.isEmpty()) {
        const QFileInfo info(options.initialPath);
        if (info.isDir()) {
            dialog.setDirectory(options.initialPath);
        } else {
            // A file need not exist yet: "/faxes/new.cpg" opens "/faxes" with "new.cpg" filled in.
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The dialog keeps its filters with runs of blanks squeezed ("Cover Page  (*.cpg)" comes
    // back as "Cover Page (*.cpg)"): look the choice up among the filters as it holds them.
    return { dialog.selectedFiles().first(), int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1 };
}

// Switching the mode keeps queued answers and recorded options, so they can carry over from one
// test to the next.
void SetTestMode(bool on)
{
    g_testMode = on;
}

void QueueAnswer(const Result& answer)
{
    g_answers.push_back(answer);
}

QList<Options> TakeShown()
{
    QList<Options> shown = g_shown;
    g_shown.clear();
    return shown;
}

} // namespace CpFileDialog
