#include "shell/ui/HelpTopic.h"
#include "shell/CBroadcastApp.h"
#include "shell/ui/MessageBox.h"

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

// The help is a folder of HTML topics; its index standing in for the help file itself.
void CBroadcastApp::ShowHelpTopic(const char* topic)
{
    const QString folder = QString::fromStdString(g_szProgramFolder) + QStringLiteral("/help/");
    QFileInfo index(folder + QStringLiteral("index.html"));
    QFileInfo page(folder + QString::fromUtf8(topic ? topic : ""));
    const QFileInfo& target = page.isFile() ? page : index;
    if (!index.isFile() || !g_opener(QUrl::fromLocalFile(target.absoluteFilePath())))
        MessageBox::Show(nullptr, QStringLiteral("Cannot find the help file (Sendwell.chm)."), QMessageBox::Critical);
}
