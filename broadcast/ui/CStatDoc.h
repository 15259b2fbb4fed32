#pragma once

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>

#include "broadcast/BroadcastHost.h"
#include "broadcast/PortStatistics.h"
#include "broadcast/ui/CStatView.h"

class QMdiArea;

// A broadcast's port statistics: one bar per port with the faxes that succeeded and failed on
// it. The engine reports from the scheduler thread too; every report is carried over to the
// user-interface thread in the order it was made. Closing the window only hides it: the
// document lives until the program ends.
class CStatDoc : public QObject, public PortStatisticsSink {
    Q_OBJECT
public:
    // Makes the document and its (hidden) window in the area.
    explicit CStatDoc(QMdiArea* area);
    ~CStatDoc() override;

    void ShowFrame(bool visible) override;
    void SetPortSlot(int bar, int slot) override;
    void SetPortCount(int count) override;
    void CountSucceeded(int slot) override;
    void CountFailed(int slot) override;
    void SetStartTime(std::time_t start) override;
    void SetTotalFaxes(int count) override;

    const PortStatistics& Data() const { return m_data; }
    CStatView* View() const { return m_view; }
    QMdiSubWindow* Frame() const { return m_frame; }

    int m_bClose = 0; // 0: closing the window hides it

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename F> void OnUiThread(F&& work);
    void Count(int slot, bool succeeded);

    PortStatistics m_data;
    QPointer<QMdiSubWindow> m_frame;
    QPointer<CStatView> m_view;
};
