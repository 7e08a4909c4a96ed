/*
 * Waiting helpers that keep the Qt event loop running, so timers and sockets advance while the
 * caller waits.
 */
#include "EventWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace fieldcheck {

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, int ms, int stepMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        runFor(stepMs);
    // Checked once more after the loop, so a condition met during the last step still counts.
    return done();
}

} // namespace fieldcheck
