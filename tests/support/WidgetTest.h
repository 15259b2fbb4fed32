#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QTest>

// Clicks a check box or radio button on its indicator: the middle of a wide box with a short
// label is outside the part that reacts to the mouse.
inline void ClickIndicator(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}
