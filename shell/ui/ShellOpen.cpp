/*
 * Opens addresses through the desktop and turns a failure code into a message. OpenWithShell only
 * returns the code; the callers choose the table of texts, and a code of 0 or one without a text
 * shows nothing.
 */
#include "shell/ui/ShellOpen.h"

#include <QFileInfo>

#include "shell/ShellOpenErrors.h"
#include "shell/ui/HelpTopic.h"
#include "shell/ui/MessageBox.h"

namespace {
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;
} // namespace

int OpenWithShell(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile()) {
        // A folder is not a file either, so its path gives the same code as a missing file.
        if (!QFileInfo(url.toLocalFile()).isFile())
            return kFileNotFound;
    } else if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
        && scheme != QLatin1String("mailto")) {
        // An address without a scheme ends here too, since its empty scheme matches none of the
        // three.
        return kNoAssociation;
    }
    return OpenUrlWithDesktop(url) ? 0 : kNoAssociation;
}

void ShowAboutLinkFailure(QWidget* parent, int code)
{
    if (const char* text = code != 0 ? AboutLinkFailureText(code) : nullptr)
        MessageBox::Show(parent, QString::fromUtf8(text), QMessageBox::Critical);
}

void ShowQuickStartFailure(QWidget* parent, int code)
{
    if (const char* text = code != 0 ? QuickStartFailureText(code) : nullptr)
        MessageBox::Show(parent, QString::fromUtf8(text), QMessageBox::Warning);
}

void OpenLocalPage(QWidget* parent, const QString& path, QMessageBox::Icon icon)
{
    const int code = OpenWithShell(QUrl::fromLocalFile(path));
    // The path goes in as the second argument of the same arg call, so a percent sign followed by
    // a digit in either text is not taken for a placeholder.
    if (const char* text = code != 0 ? QuickStartFailureText(code) : nullptr)
        MessageBox::Show(parent, QStringLiteral("%1\n\n%2").arg(QString::fromUtf8(text), path), icon);
}
