/*
 * Starts the editor: the event loop runs only once InitInstance has succeeded, otherwise the
 * process returns 1.
 */
#include <QApplication>

#include "cover_page_editor/ui/CTitlorApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Cover Page Editor"));
    CTitlorApp titlor;
    if (!titlor.InitInstance())
        return 1;
    return app.exec();
}
