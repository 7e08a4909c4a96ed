#pragma once

#include "events/EventKind.h"
#include "events/ServerFacts.h"

#include <QList>
#include <QString>

namespace ksbcc {

// One change between two reports of a server that is an event. List items also carry their
// report line before and after ("" on the side where the item is absent): the node keys.
struct FactChange {
    EventKind kind = EventKind::Name;
    QString subject;
    QString from;
    QString to;
    QString oldLine;
    QString newLine;

    // A line that changed without changing what it tells ("2" for "0", both off) moves its node
    // to a new key but is no event.
    bool isEvent() const { return from != to; }
    bool operator==(const FactChange &other) const = default;
};

// The changes from `before` to `after`, in a fixed order: name, version, administrator
// permission, alert engine, power, then cameras, alerts, inputs and outputs (each list: what went
// away, then what changed or came, in report order). Empty when the branch's lists and what an
// event tells are the same.
QList<FactChange> compareFacts(const ServerFacts &before, const ServerFacts &after);

} // namespace ksbcc
