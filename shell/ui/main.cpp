/*
 * Makes the application object before InitInstance can create windows; if that returns false, the
 * program ends with code 0 and no event loop.
 */
#include <QApplication>

#include "shell/CBroadcastApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon Sendwell"));
    QApplication::setQuitOnLastWindowClosed(true);
    if (!theApp.InitInstance(argc, argv))
        return 0;
    return app.exec();
}
