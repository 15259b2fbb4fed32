// Opening documents from the main window, and the file dialogs of the application.

#include "shell/ui/DocumentOpening.h"
#include "imaging/ui/ImageDocuments.h"
#include "shell/CBroadcastApp.h"
#include "shell/DocumentPaths.h"
#include "shell/SettingsStore.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/DocumentConverter.h"
#include "shell/ui/FileDialog.h"

namespace {
// The open-file dialog always starts on its first filter; the dialog does not change it.
constexpr int kOpenFilterIndex = 1;
} // namespace

CImgDoc* OpenDocumentFile(const QString& path)
{
    return OpenImageDocument(path.toStdString());
}

void CBroadcastApp::OnFileOpen()
{
    FileDialog::Request request;
    request.title = QStringLiteral("Open Image File");
    request.filters = QString::fromStdString(OpenFileFilters());
    request.filterIndex = kOpenFilterIndex;
    request.mustExist = true;
    const std::optional<FileDialog::Answer> answer = FileDialog::Run(MainFrame(), request);
    if (!answer)
        return;
    if (IsOfficeDocument(answer->path.toStdString())) {
        ConvertDocument(answer->path);
        return;
    }
    OpenDocumentFile(answer->path);
}
