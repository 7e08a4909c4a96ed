#pragma once

#include "protocol/NoAnswerReason.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>

namespace ksbcc {

// What the latest queries to one server came back with.
struct ConnectionRecord {
    bool asked = false;     // a query has ended since the program started
    bool answered = false;  // the latest one got a status report
    NoAnswerReason reason;  // of the latest one when it did not
    QDateTime lastAttempt;  // end of the latest query
    QDateTime failingSince; // end of the first of the failures in a row up to now
    QDateTime lastAnswer;   // end of the latest query that got a report
    qint64 roundTripMs = -1; // of that query
};

// Every server's latest query outcome, by server key: the refresh and the health poll write it,
// the tree's tool tip, status panel 3 and the connection report read it.
class ConnectionRecords : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit ConnectionRecords(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }

    void noteAnswer(const QString &key, qint64 roundTripMs);
    void noteFailure(const QString &key, const NoAnswerReason &reason);
    // Either of the two above.
    void note(const QString &key, const NoAnswerReason &reason, qint64 roundTripMs);

    ConnectionRecord record(const QString &key) const { return m_records.value(key); }
    // "Not answering since 14:02: wrong user name or password (401)"; "" while it answers or
    // before it was asked.
    QString notAnswering(const QString &key) const;

signals:
    void changed(const QString &key);

private:
    QHash<QString, ConnectionRecord> m_records;
    Clock m_clock;
};

} // namespace ksbcc
