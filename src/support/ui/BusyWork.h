#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent>

namespace ksbcc {

// Runs `work` on a worker thread while `widget` takes no input and the pointer shows that the
// program is busy. Windows keep painting meanwhile: the wait is a local event loop.
template <typename Work>
auto runWhileBusy(QWidget *widget, Work work) -> decltype(work())
{
    QPointer<QWidget> guarded(widget);
    if (guarded)
        guarded->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFutureWatcher<decltype(work())> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(std::move(work)));
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    if (guarded)
        guarded->setEnabled(true);
    return watcher.result();
}

} // namespace ksbcc
