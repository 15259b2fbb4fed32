#pragma once

#include <QList>

class CMainFrame;
class QToolBar;

// The six annotation tool bars (resources 128-133): one is shown at a time, the one that
// fits the annotation object in hand, in the place of the one shown before.
class CAnnoToolBars {
public:
    // Makes the bars from the first resource on and shows bar 0; -1 when a bar cannot be made.
    int Create(CMainFrame* parent, int count, int firstResource);
    // Shows only that bar and makes it the current one.
    void Show(int index);
    // The bar last chosen, -1 for none.
    int Current() const { return m_nCurrent; }
    QToolBar* CurrentBar() const;
    int Count() const { return int(m_bars.size()); }
    QToolBar* Bar(int index) const { return m_bars.value(index); }

    // The bar that belongs to an annotation object kind.
    static int BarForObjectKind(int kind);

private:
    int m_nCurrent = -1;
    QList<QToolBar*> m_bars;
};
