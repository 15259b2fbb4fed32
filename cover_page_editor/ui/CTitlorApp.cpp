/*
 * Starts the editor and runs its cover page windows. Both cover page commands take the same path:
 * ChooseTemplate asks for a file, its path goes into g_szCoverPagePath, and the library opens its
 * window on it. The filler also passes FillerHookProc, which later derives its output file from
 * that global.
 */
#include "cover_page_editor/ui/CTitlorApp.h"

#include "cover_page_editor/TitlorRules.h"
#include "cover_page_editor/ui/CAboutDlg.h"
#include "cover_page_editor/ui/CMainFrame.h"
#include "cover_page_editor/ui/FillerHook.h"
#include "outside/coverpage/ui/CpFileDialog.h"
#include "outside/coverpage/ui/ZelCpWindow.h"
#include "shell/ProgramFolders.h"
#include "shell/ui/MessageBox.h"

namespace {
constexpr unsigned kEditorFeatures = 0xDFFFF;
constexpr unsigned kFillerFeatures = 0x5C81C;
} // namespace

int CpCallbackStub(int, int)
{
    return 0;
}

CTitlorApp::CTitlorApp() = default;
CTitlorApp::~CTitlorApp() = default;

bool CTitlorApp::InitInstance()
{
    // The icons live in this static library: their resource must be registered by hand.
    Q_INIT_RESOURCE(titlor);
    MessageBox::kCaption = "Cover Page Editor"; // the boxes of this program say its own name
    // The frame loads its icons while it is constructed, so the resource must be registered by
    // now.
    m_pMainWnd = std::make_unique<CMainFrame>(this);
    if (!m_pMainWnd->Created()) {
        m_pMainWnd.reset();
        return false;
    }
    ZelCpSetCallback(CpCallbackStub);
    m_pMainWnd->show();
    ZelCpSetOption(1);
    return true;
}

QString CTitlorApp::ChooseTemplate(const QString& title, bool mustExist)
{
    CpFileDialog::Options options;
    options.title = title;
    options.filters = { QStringLiteral("Cover Page  (*.cpg)") };
    options.defaultSuffix = QStringLiteral("cpg");
    options.mustExist = mustExist;
    options.initialPath = QString::fromStdString(InitialTemplatePath(ProgramDataFolder()));
    const CpFileDialog::Result chosen = CpFileDialog::Run(m_pMainWnd.get(), options);
    // Any other filter index counts as a cancel, so callers need to test only for an empty path.
    return chosen.filterIndex == 1 ? chosen.path : QString();
}

void CTitlorApp::OnTemplateEditor()
{
    // The editor also accepts the name of a file that does not exist yet; the filler insists on an
    // existing one.
    const QString path = ChooseTemplate(QStringLiteral("Template Editor"), false);
    if (path.isEmpty())
        return;
    g_szCoverPagePath = path.toStdString();
    ZelCpRunWindow(g_szCoverPagePath.c_str(), m_pMainWnd.get(), kEditorFeatures, nullptr);
}

void CTitlorApp::OnCoverPageFiller()
{
    const QString path = ChooseTemplate(QStringLiteral("Cover Page Filler"), true);
    if (path.isEmpty())
        return;
    // Stored before the window runs, since the hook needs it for saving while the window is open.
    g_szCoverPagePath = path.toStdString();
    ZelCpRunWindow(g_szCoverPagePath.c_str(), m_pMainWnd.get(), kFillerFeatures, FillerHookProc);
}

void CTitlorApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainWnd.get());
    dialog.exec();
}
