/*
 * Keeps a broadcast's success and failure counts per port and owns the window that shows them. The
 * reporting methods wrap their work in OnUiThread, so they change the data and touch the window
 * only on the document's own thread. New counts and totals are passed on to the view, which
 * redraws itself. The frame starts hidden, and while m_bClose is 0 a close request only hides it
 * again.
 */
#include "broadcast/ui/CStatDoc.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

#include "broadcast/ui/CStatView.h"
#include "shell/CBroadcastApp.h"

CStatDoc::CStatDoc(QMdiArea* area)
    : QObject(area)
{
    m_view = new CStatView(this, nullptr);
    // The view is made without a parent because the sub-window takes it over. Both pointers are
    // guarded and turn null if Qt deletes the widgets first.
    m_frame = area->addSubWindow(m_view);
    m_frame->setWindowTitle(QStringLiteral("Port Statistics"));
    const QRect placed = CStatView::SavedPlacement();
    if (!placed.isEmpty())
        m_frame->setGeometry(placed);
    else
        m_frame->resize(480, 320);
    m_frame->setProperty("hidesOnClose", true); // the program's end does not wait for it
    m_frame->installEventFilter(this);
    m_frame->hide();
}

CStatDoc::~CStatDoc() = default;

bool CStatDoc::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the frame's own destruction sends events here after it stopped being a
    // sub-window, and comparing with the guarded pointer would cast it.
    if (event->type() == QEvent::Close && watched == m_frame && m_bClose == 0) {
        // Ignoring the event refuses the close, and returning true keeps it from reaching the
        // frame.
        event->ignore();
        theApp.m_bPortStatsVisible = false;
        m_frame->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

template <typename F> void CStatDoc::OnUiThread(F&& work)
{
    // Work from another thread is queued and the caller does not wait for it, so the lambdas
    // capture their arguments by value. With this object as context, Qt drops calls still queued
    // when the document is destroyed.
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(work), Qt::QueuedConnection);
}

void CStatDoc::ShowFrame(bool visible)
{
    OnUiThread([this, visible] {
        // Tested inside the lambda, since the frame may go between the report and the moment it
        // runs.
        if (!m_frame)
            return;
        if (visible)
            m_frame->showNormal();
        else
            m_frame->hide();
    });
}

void CStatDoc::SetPortSlot(int bar, int slot)
{
    OnUiThread([this, bar, slot] {
        if (bar >= 0 && bar < kPortTableSize)
            m_data.slot[size_t(bar)] = slot;
    });
}

void CStatDoc::SetPortCount(int count)
{
    OnUiThread([this, count] {
        m_data.portCount = count;
        if (m_view)
            m_view->RecomputeBase();
    });
}

void CStatDoc::SetTotalFaxes(int count)
{
    OnUiThread([this, count] {
        m_data.totalFaxes = count;
        if (m_view)
            m_view->RecomputeBase();
    });
}

void CStatDoc::SetStartTime(std::time_t start)
{
    OnUiThread([this, start] {
        m_data.start = start;
        // Adds to the title as it stands, so it is to be called once per document.
        if (m_frame)
            m_frame->setWindowTitle(m_frame->windowTitle() + QString::fromStdString(StatisticsTitleSuffix(start)));
    });
}

void CStatDoc::CountSucceeded(int slot)
{
    OnUiThread([this, slot] { Count(slot, true); });
}

void CStatDoc::CountFailed(int slot)
{
    OnUiThread([this, slot] { Count(slot, false); });
}

void CStatDoc::Count(int slot, bool succeeded)
{
    if (slot < 0 || slot >= kPortTableSize)
        return;
    if (succeeded) {
        ++m_data.succeeded[size_t(slot)];
        ++m_data.succeededTotal;
    } else {
        ++m_data.failed[size_t(slot)];
        ++m_data.failedTotal;
    }
    // Counts are kept by slot but drawn by bar, so the slot is translated here. UpdateBar accepts
    // a negative bar.
    if (m_view)
        m_view->UpdateBar(m_data.BarOfSlot(slot));
}
