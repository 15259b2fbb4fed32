#include "shell/ui/HelpTopic.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"
#include "shell/ui/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
std::function<bool(const QUrl&)> g_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void SetHelpOpener(std::function<bool(const QUrl&)> opener)
{
    g_opener = std::move(opener);
}

bool OpenUrlWithDesktop(const QUrl& url)
{
    return g_opener(url);
}

void ShowHelpSearch()
{
    theApp.ShowHelpTopic("search.html");
}

// The help is a folder of HTML topics; its index standing in for the help file itself. Only a
// missing index is a missing help file: a topic that no program can show says so and names it.
void CBroadcastApp::ShowHelpTopic(const char* topic)
{
    const QString folder = QString::fromStdString(g_szProgramFolder) + QStringLiteral("/help/");
    QFileInfo index(folder + QStringLiteral("index.html"));
    QFileInfo page(folder + QString::fromUtf8(topic ? topic : ""));
    if (!index.isFile()) {
        MessageBox::Show(nullptr, QStringLiteral("Cannot find the help file (Sendwell.chm)."), QMessageBox::Critical);
        return;
    }
    OpenLocalPage(nullptr, (page.isFile() ? page : index).absoluteFilePath(), QMessageBox::Critical);
}
