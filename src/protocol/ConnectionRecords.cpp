/*
 * Keeps one record per server key, created on its first note, updated by noteAnswer or
 * noteFailure, and announced through changed. Times come from a replaceable clock, which is
 * current local time by default.
 */
#include "protocol/ConnectionRecords.h"

namespace ksbcc {

ConnectionRecords::ConnectionRecords(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTime(); })
{
}

void ConnectionRecords::noteAnswer(const QString &key, qint64 roundTripMs)
{
    ConnectionRecord &r = m_records[key];
    r.asked = true;
    r.answered = true;
    r.reason = NoAnswerReason();
    r.lastAttempt = r.lastAnswer = now();
    r.failingSince = QDateTime();
    r.roundTripMs = roundTripMs;
    emit changed(key);
}

void ConnectionRecords::noteFailure(const QString &key, const NoAnswerReason &reason)
{
    ConnectionRecord &r = m_records[key];
    r.lastAttempt = now();
    // failingSince is set only on the first failure ever or the first after an answer, so a run
    // keeps its start. Example: failures at 10:00 and 10:05 both leave it at 10:00.
    if (!r.asked || r.answered)
        r.failingSince = r.lastAttempt;
    r.asked = true;
    r.answered = false;
    r.reason = reason;
    emit changed(key);
}

void ConnectionRecords::note(const QString &key, const NoAnswerReason &reason, qint64 roundTripMs)
{
    if (reason.isNone())
        noteAnswer(key, roundTripMs);
    else
        noteFailure(key, reason);
}

QString ConnectionRecords::notAnswering(const QString &key) const
{
    const auto it = m_records.constFind(key);
    // An unknown key, a server never asked, or one whose latest query answered all give an empty
    // text.
    if (it == m_records.constEnd() || !it->asked || it->answered)
        return QString();
    return notAnsweringText(it->reason, it->failingSince, now());
}

} // namespace ksbcc
