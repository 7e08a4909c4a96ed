/*
 * Turns two reports of a server into a list of change events. Scalar fields are compared one by
 * one. compareList matches each item list line by line, pairing items that share an identity in
 * report order, and reports what vanished, what appeared and what changed. All changes go into one
 * output list in a fixed order.
 */
#include "events/FactChanges.h"

#include <QHash>

#include <deque>

namespace ksbcc {

namespace {

QString onOff(const QString &line)
{
    return lineIsOn(line) ? value::on() : value::off();
}

// Items are matched by identity, in report order where several share one. Cameras and alerts
// are their whole line; inputs and outputs their line without the state, which may switch.
void compareList(EventKind kind, const QStringList &before, const QStringList &after, bool switchable,
                 QList<FactChange> &out)
{
    // Identical lists give nothing, which skips the hashing for an unchanged report.
    if (before == after)
        return;
    const auto identity = [switchable](const QString &line) { return switchable ? lineIdentity(line) : line; };
    const auto shown = [switchable](const QString &line) {
        return switchable ? onOff(line) : value::present();
    };
    // A queue per identity pairs repeats in order: the first of two equal identities in after
    // takes the first of them in before.
    QHash<QString, std::deque<int>> unmatched; // identity -> indexes into before
    for (int i = 0; i < before.size(); ++i)
        unmatched[identity(before.at(i))].push_back(i);
    QList<int> partner(after.size(), -1);
    QList<bool> kept(before.size(), false);
    for (int i = 0; i < after.size(); ++i) {
        auto it = unmatched.find(identity(after.at(i)));
        if (it == unmatched.end() || it->empty())
            continue;
        partner[i] = it->front();
        kept[it->front()] = true;
        it->pop_front();
    }
    for (int i = 0; i < before.size(); ++i) {
        if (!kept.at(i))
            out.append({kind, lineField(before.at(i), 1), shown(before.at(i)), value::absent(), before.at(i), QString()});
    }
    for (int i = 0; i < after.size(); ++i) {
        const QString &line = after.at(i);
        // A paired line that differs is reported as the on/off of both lines; for cameras and
        // alerts the identity is the whole line, so their paired lines never differ and only
        // arrivals and removals appear.
        if (partner.at(i) < 0)
            out.append({kind, lineField(line, 1), value::absent(), shown(line), QString(), line});
        else if (before.at(partner.at(i)) != line)
            out.append({kind, lineField(line, 1), onOff(before.at(partner.at(i))), onOff(line),
                        before.at(partner.at(i)), line});
    }
}

} // namespace

QList<FactChange> compareFacts(const ServerFacts &a, const ServerFacts &b)
{
    QList<FactChange> out;
    if (a.name != b.name)
        out.append({EventKind::Name, QString(), a.name, b.name, {}, {}});
    if (a.version != b.version)
        out.append({EventKind::Version, QString(), a.version, b.version, {}, {}});
    if (a.admin != b.admin)
        out.append({EventKind::Admin, QString(), a.admin ? value::yes() : value::no(),
                    b.admin ? value::yes() : value::no(), {}, {}});
    if (a.armed != b.armed)
        out.append({EventKind::Engine, QString(), a.armed ? value::armed() : value::disarmed(),
                    b.armed ? value::armed() : value::disarmed(), {}, {}});
    if (a.onMains() != b.onMains())
        out.append({EventKind::Power, QString(), a.onMains() ? value::mains() : value::battery(),
                    b.onMains() ? value::mains() : value::battery(), {}, {}});
    compareList(EventKind::Camera, a.cameras, b.cameras, false, out);
    compareList(EventKind::Alert, a.alerts, b.alerts, false, out);
    compareList(EventKind::Input, a.inputs, b.inputs, true, out);
    compareList(EventKind::Output, a.outputs, b.outputs, true, out);
    return out;
}

} // namespace ksbcc
