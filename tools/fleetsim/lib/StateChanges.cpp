/*
 * Parses and applies the scheduled changes described in ServerState.h. parse checks the word count
 * and the allowed target for each kind of change. applyChange turns a change into an edit of the
 * server's state or a setFailure call. ServerSchedule fires each change in a server's schedule
 * from its own timer.
 */
#include "StateChanges.h"

#include "SimServer.h"

#include <QTimer>

namespace fleetsim {

namespace {

struct Parsed {
    QString what;
    QString id; // input, output or camera
    QString to;
};

bool parse(const QString &action, Parsed *p, QString *error)
{
    // simplified collapses runs of whitespace, so "input  3 on" counts as three words; an empty
    // action yields one empty word and fails the count.
    const QStringList words = action.simplified().split(u' ');
    const QString what = words.value(0);
    const bool withId = what == QLatin1String("input") || what == QLatin1String("output")
        || what == QLatin1String("camera");
    if (words.size() != (withId ? 3 : 2)) {
        *error = QStringLiteral("a change needs ") + (withId ? QStringLiteral("three") : QStringLiteral("two"))
            + QStringLiteral(" words: ") + action;
        return false;
    }
    p->what = what;
    p->id = withId ? words.at(1) : QString();
    p->to = words.constLast();
    static const QMap<QString, QStringList> allowed = {
        {QStringLiteral("input"), {QStringLiteral("on"), QStringLiteral("off")}},
        {QStringLiteral("output"), {QStringLiteral("on"), QStringLiteral("off")}},
        {QStringLiteral("engine"), {QStringLiteral("armed"), QStringLiteral("disarmed")}},
        {QStringLiteral("power"), {QStringLiteral("mains"), QStringLiteral("battery")}},
        {QStringLiteral("camera"), {QStringLiteral("removed"), QStringLiteral("back")}},
        {QStringLiteral("server"), {QStringLiteral("down"), QStringLiteral("up")}},
    };
    // An unknown first word gets an empty list, so any target fails here.
    if (!allowed.value(what).contains(p->to)) {
        *error = QStringLiteral("unknown change: ") + action;
        return false;
    }
    return true;
}

bool switchPoint(QList<Point> &points, const QString &id, bool on)
{
    // Only the first point with that id is switched; if none matches, false is returned.
    for (Point &point : points) {
        if (point.id == id) {
            point.state = on ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
    }
    return false;
}

bool moveCamera(ServerState &s, const QString &device, bool back)
{
    bool ok = false;
    const int number = device.toInt(&ok);
    if (!ok)
        return false;
    if (!back) {
        for (int i = 0; i < s.cameras.size(); ++i) {
            if (s.cameras.at(i).device == number) {
                // The index is kept so "back" can restore the order. For cameras 1,2,3: remove 3
                // (index 2), then 1; back 3 goes to min(2, 1) = 1, giving 2,3.
                s.setAside.append({i, s.cameras.takeAt(i)});
                return true;
            }
        }
        return false;
    }
    for (int i = 0; i < s.setAside.size(); ++i) {
        if (s.setAside.at(i).second.device == number) {
            const auto [place, camera] = s.setAside.takeAt(i);
            s.cameras.insert(qMin(place, int(s.cameras.size())), camera);
            return true;
        }
    }
    return false;
}

} // namespace

bool validChange(const QString &action, QString *error)
{
    Parsed p;
    return parse(action, &p, error);
}

bool applyChange(SimServer &server, const QString &action)
{
    Parsed p;
    QString error;
    if (!parse(action, &p, &error))
        return false;
    ServerState &s = server.state();
    if (p.what == QLatin1String("input"))
        return switchPoint(s.inputs, p.id, p.to == QLatin1String("on"));
    if (p.what == QLatin1String("output"))
        return switchPoint(s.outputs, p.id, p.to == QLatin1String("on"));
    if (p.what == QLatin1String("engine")) {
        s.armed = p.to == QLatin1String("armed");
        return true;
    }
    if (p.what == QLatin1String("power")) {
        s.ups = p.to == QLatin1String("mains") ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    if (p.what == QLatin1String("camera"))
        return moveCamera(s, p.id, p.to == QLatin1String("back"));
    // parse lets only "server" reach here: down sets Refuse, and up sets None, replacing any other
    // failure mode.
    return server.setFailure(p.to == QLatin1String("down") ? Failure::Refuse : Failure::None);
}

ServerSchedule::ServerSchedule(SimServer &server)
    : QObject(&server)
{
    // Seconds become milliseconds, so 2.5 gives 2500; with 0, each timer fires once after its
    // first start.
    const int everyMs = int(server.state().scheduleEverySeconds * 1000);
    for (const ScheduledChange &change : server.state().schedule) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // Capturing server by reference holds because this object and its timers are children of
        // the server and go with it.
        connect(timer, &QTimer::timeout, this, [this, timer, &server, change, everyMs] {
            if (applyChange(server, change.action))
                emit changed(server.state().name, change.action);
            // The repeat counts from this firing, so each change keeps its own offset; changed is
            // emitted only when applyChange found its target.
            if (everyMs > 0)
                timer->start(everyMs);
        });
        timer->start(qMax(0, int(change.atSeconds * 1000)));
    }
}

} // namespace fleetsim
