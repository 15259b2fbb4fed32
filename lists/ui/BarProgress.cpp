/*
 * Drives a progress bar and the application's override cursor through Start, SetPosition and
 * Finish. Qt stacks override cursors, so m_cursor lets a repeated Start push only one, matching
 * the single restore in Finish.
 */
#include "lists/ui/BarProgress.h"

#include <QApplication>

namespace {
constexpr int kEventsEveryMs = 40;
}

void BarProgress::Start(int range)
{
    if (!m_cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursor = true;
    if (m_bar) {
        // A pass with nothing to do gets the range 0 to 1, because Qt shows 0 to 0 as an endless
        // busy bar.
        m_bar->setRange(0, std::max(range, 1));
        m_bar->setValue(0);
        m_bar->show();
    }
    m_sinceEvents.start();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BarProgress::SetPosition(int position)
{
    if (m_bar)
        m_bar->setValue(std::min(position, m_bar->maximum()));
    if (m_sinceEvents.elapsed() >= kEventsEveryMs) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceEvents.restart();
    }
}

void BarProgress::Finish()
{
    if (m_bar) {
        m_bar->setValue(0);
        m_bar->hide();
    }
    if (m_cursor)
        QApplication::restoreOverrideCursor();
    m_cursor = false;
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}
