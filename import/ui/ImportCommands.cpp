#include "import/ui/ImportCommands.h"

#include <QMetaObject>

#include "import/ListImporter.h"
#include "import/ui/GuiImportUi.h"
#include "shell/CBroadcastApp.h"
#include "shell/CommandIds.h"
#include "shell/ui/CMainFrame.h"

namespace {

// One import at a time; the list commands, Exit and Send Broadcast look at the flag too.
template <typename Importer> void RunImport(CMainFrame* frame)
{
    if (theApp.m_bImportRunning)
        return;
    theApp.m_bImportRunning = true;
    {
        GuiImportUi ui(frame);
        Importer(ui).ImportFile();
    }
    theApp.m_bImportRunning = false;
    // A close the operator asked for during the import goes on now.
    if (std::exchange(theApp.m_bCloseAfterImport, false))
        QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

} // namespace

void RegisterImportCommands(CMainFrame* frame)
{
    using namespace cmd;
    const auto always = [] { return true; };
    frame->SetCommandHandler(ImportFaxList, { [frame] { RunImport<CFaxListImporter>(frame); }, always, {}, {} });
    frame->SetCommandHandler(ImportRemoveList, { [frame] { RunImport<CRemoveListImporter>(frame); }, always, {}, {} });
}
