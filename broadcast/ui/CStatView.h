#pragma once

#include <QWidget>

#include "broadcast/PortStatistics.h"

class CStatDoc;

// Draws a statistics document: the bars, the two summary bands, the axis and the labels.
class CStatView : public QWidget {
    Q_OBJECT
public:
    CStatView(CStatDoc* doc, QWidget* parent);
    ~CStatView() override; // keeps its window's place in [Stat Window]

    // The window's place kept by the last view, empty when none was.
    static QRect SavedPlacement();

    // The document's port count or total changed; a bar's count changed.
    void RecomputeBase();
    void UpdateBar(int bar);

    const StatisticsScales& Scales() const { return m_scales; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CStatDoc* m_doc;
    StatisticsScales m_scales;
};
