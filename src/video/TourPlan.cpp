/*
 * Holds a tour's list of window sets and their turn order. It also reads and stores the operator's
 * tour choices as two settings: the set names as a compact JSON array and the seconds as a number.
 * The seconds are clamped to the plan's limits, and names that isUsableWindowSetName rejects are
 * left out, both when reading and when building a plan.
 */
#include "video/TourPlan.h"

#include "session/WindowSetFile.h"
#include "support/Settings.h"
#include "support/Translate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ksbcc {

int clampTourSeconds(int seconds)
{
    return qBound(TourPlan::minimumSeconds, seconds, TourPlan::maximumSeconds);
}

namespace {

const QString kTourSetsKey = QStringLiteral("TourSets");
const QString kTourSecondsKey = QStringLiteral("TourSeconds");

} // namespace

TourChoices readTourChoices()
{
    TourChoices choices;
    // Set names are file names, which may hold any character: kept as a JSON list.
    const QJsonDocument sets = QJsonDocument::fromJson(readSetting(kTourSetsKey).toUtf8());
    // Unreadable JSON or a value that is not an array gives an empty array, so no sets are added.
    for (const QJsonValue &name : sets.array()) {
        if (name.isString() && isUsableWindowSetName(name.toString()))
            choices.sets << name.toString();
    }
    bool ok = false;
    // A missing or non-numeric value leaves seconds at defaultSeconds. A value out of range is
    // clamped, so 1 becomes 3.
    const int seconds = readSetting(kTourSecondsKey).trimmed().toInt(&ok);
    if (ok)
        choices.seconds = clampTourSeconds(seconds);
    return choices;
}

bool storeTourChoices(const TourChoices &choices)
{
    const QByteArray sets = QJsonDocument(QJsonArray::fromStringList(choices.sets)).toJson(QJsonDocument::Compact);
    // && stops at the first failed write, so the seconds are not written when the sets fail.
    return writeSetting(kTourSetsKey, QString::fromUtf8(sets))
        && writeSetting(kTourSecondsKey, QString::number(clampTourSeconds(choices.seconds)));
}

TourPlan::TourPlan(const QStringList &names, int seconds)
    : m_seconds(clampTourSeconds(seconds))
{
    for (const QString &name : names) {
        if (isUsableWindowSetName(name))
            m_names.append(name);
    }
}

QString TourPlan::current() const
{
    // m_dropped makes current() empty between dropCurrent and the next advance, although
    // m_position still holds an index: the one before the removed set, possibly -1.
    return !m_dropped && m_position >= 0 && m_position < m_names.size() ? m_names.at(m_position) : QString();
}

QString TourPlan::advance()
{
    m_dropped = false;
    if (m_names.isEmpty()) {
        m_position = -1;
        return {};
    }
    // From -1 the first call lands on 0, and after the last set it wraps to 0. With three names
    // the positions go 0, 1, 2, 0.
    m_position = (m_position + 1) % int(m_names.size());
    return m_names.at(m_position);
}

void TourPlan::dropCurrent()
{
    // A second dropCurrent before advance does nothing, so it cannot remove the set that followed.
    if (m_dropped || m_position < 0 || m_position >= m_names.size())
        return;
    m_dropped = true;
    // Dropping position 1 of [A, B, C] leaves [A, C] with position 0, so the next advance gives C.
    // Dropping the first set leaves -1, so advance gives the new first.
    m_names.removeAt(m_position);
    --m_position; // the next advance() lands on the set that followed
    if (m_names.isEmpty())
        m_position = -1;
}

QString tourCaption(const TourPlan &plan)
{
    // position() + 1 turns the 0-based index into the operator's count. Before the first set it
    // reads 0, and current() is "".
    const QString position = QString::number(plan.position() + 1);
    const QString count = QString::number(plan.names().size());
    const QString text = plan.isPaused() ? Translate(QStringLiteral("%1 (tour %2 of %3, paused)"))
                                         : Translate(QStringLiteral("%1 (tour %2 of %3)"));
    return text.arg(plan.current(), position, count);
}

} // namespace ksbcc
