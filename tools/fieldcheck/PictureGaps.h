#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

namespace ksbcc {
class VideoStreamControl;
}

namespace fieldcheck {

// The longest time any watched cell went without a new picture: the gaps closed since the
// last call, and the ones still open up to now. A cell that stops and starts again late shows
// here even when the minute's delivery hides it.
class PictureGaps : public QObject
{
public:
    PictureGaps();

    void watch(ksbcc::VideoStreamControl *cell);
    qint64 takeLongestMs();

private:
    QElapsedTimer m_clock;
    QHash<const ksbcc::VideoStreamControl *, qint64> m_last;
    qint64 m_longest = 0;
};

} // namespace fieldcheck
