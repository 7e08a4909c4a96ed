#pragma once

#include "protocol/StatusReport.h"

#include <QString>
#include <QStringList>

namespace ksbcc {

// What a server's branch shows of one status report: the live state that is compared from one
// report to the next. List items are the whole report lines ("HWI:1<TAB>Door<TAB>1"), as the
// node keys are made of them.
struct ServerFacts {
    QString name;
    QString model;
    QString version;
    bool armed = false;
    bool admin = false;
    bool exitAllowed = false;
    qint16 power = 0;
    bool hasGps = false;
    QString latitude, longitude, altitude;
    QString memory, availableMemory, systemResources, processor, processorSpeed;
    QString clock; // shown current, but never a change of its own
    QStringList cameras, alerts, inputs, outputs;

    bool onMains() const { return power == 1; }
    // Everything the branch shows but the clock.
    bool sameShown(const ServerFacts &other) const;
};

// `report` parsed with ParseAll.
ServerFacts factsOf(const StatusReport &report);

// Field `n` of a list line, the line key being field 0 ("HWI:1<TAB>Door<TAB>1": 1 is "Door").
QString lineField(const QString &line, int n);
// Whether an input or output line says "on".
bool lineIsOn(const QString &line);
// An input or output line without its state: what stays when it is switched.
QString lineIdentity(const QString &line);

} // namespace ksbcc
