#pragma once

#include <QEventLoop>
#include <QGuiApplication>
#include <thread>
#include <utility>

// Runs work on a thread of its own under the wait cursor while the window keeps painting (the
// operator's input waits), so a large page never freezes the program. Returns work's result.
template <class Work> auto WaitForWork(Work work) -> decltype(work())
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    decltype(work()) result {};
    std::thread worker([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QGuiApplication::restoreOverrideCursor();
    return result;
}
