#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Lets the event loop run until done() holds or the seconds have passed; gives done().
inline bool WaitUntil(const std::function<bool()>& done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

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

// Rejects every modal dialog that comes up while it lives and keeps their titles, so that a
// test shows which windows a command opened.
class ModalRefuser {
public:
    ModalRefuser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_opened << dialog->windowTitle();
                dialog->reject();
            }
        });
        m_timer.start(20);
    }
    const QStringList& Opened() const { return m_opened; }

private:
    QTimer m_timer;
    QStringList m_opened;
};

// A form's widgets by object name; a missing one fails the test.
namespace form {

template <typename T> T* Child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}
template <typename T> T* Child(QWidget& parent, const char* name)
{
    return Child<T>(&parent, name);
}

inline void Type(QWidget* dialog, const char* edit, const QString& text)
{
    QLineEdit* line = Child<QLineEdit>(dialog, edit);
    line->clear();
    QTest::keyClicks(line, text);
}

inline void Click(QWidget* dialog, const char* button)
{
    QTest::mouseClick(Child<QAbstractButton>(dialog, button), Qt::LeftButton);
}

} // namespace form
