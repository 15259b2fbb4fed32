/*
 * Centres a dialog on the primary screen at its first show, using the frame size so that the title
 * bar counts too.
 */
#include "shell/ui/CDlgCentered.h"

#include <QGuiApplication>
#include <QScreen>

CDlgCentered::CDlgCentered(QWidget* parent)
    : QDialog(parent)
{
}

// A 400 by 300 dialog on a 1920 by 1080 desktop at 0,0 goes to 760,390.
QPoint CDlgCentered::CentredTopLeft(const QRect& desktop, const QSize& dialog)
{
    return QPoint(desktop.left() + (desktop.width() - dialog.width()) / 2,
        desktop.top() + (desktop.height() - dialog.height()) / 2);
}

void CDlgCentered::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_centred)
        return;
    // Set once and never cleared here, so a dialog hidden and shown again stays where the operator
    // moved it.
    m_centred = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(CentredTopLeft(screen->geometry(), frameGeometry().size()));
}
