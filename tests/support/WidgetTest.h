#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Clicks a check box or radio button on its indicator: the middle of a wide box with a short
// label is outside the part that reacts to the mouse.
inline void ClickIndicator(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Runs step on the modal widget of type W once it is up; fails when it has not appeared
// within patienceMs. The timer belongs to owner, so it ends with the test that started it.
template <typename W> void WhenModal(QObject* owner, std::function<void(W*)> step, int patienceMs = 5000)
{
    auto* timer = new QTimer(owner);
    auto waited = std::make_shared<int>(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, step, patienceMs] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            step(w);
        } else if (++*waited * 20 > patienceMs) {
            timer->stop();
            ADD_FAILURE() << "the modal window never appeared";
        }
    });
    timer->start();
}
