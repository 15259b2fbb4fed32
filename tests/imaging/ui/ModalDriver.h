#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>

// Answers the next modal dialog of type Dialog from a timer while the code under test runs its
// exec(). `act` must accept or reject it; a dialog it leaves open is rejected so the test goes
// on (and `leftOpen` tells). `shown` stays false when no such dialog came within five seconds.
template <class Dialog> class ModalDriver {
public:
    explicit ModalDriver(std::function<void(Dialog&)> act)
        : m_act(std::move(act))
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    bool shown = false;
    bool leftOpen = false;

private:
    void Poll()
    {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (m_clock.elapsed() > 5000)
                m_timer.stop();
            return;
        }
        m_timer.stop();
        shown = true;
        QPointer<Dialog> guard(dialog);
        m_act(*dialog);
        if (guard && guard->isVisible()) {
            leftOpen = true;
            guard->reject();
        }
    }

    std::function<void(Dialog&)> m_act;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
