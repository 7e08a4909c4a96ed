#include "video/TourPlan.h"

#include "session/WindowSetFile.h"
#include "support/Translate.h"

namespace ksbcc {

int clampTourSeconds(int seconds)
{
    return qBound(TourPlan::minimumSeconds, seconds, TourPlan::maximumSeconds);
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
    return !m_dropped && m_position >= 0 && m_position < m_names.size() ? m_names.at(m_position) : QString();
}

QString TourPlan::advance()
{
    m_dropped = false;
    if (m_names.isEmpty()) {
        m_position = -1;
        return {};
    }
    m_position = (m_position + 1) % int(m_names.size());
    return m_names.at(m_position);
}

void TourPlan::dropCurrent()
{
    if (m_dropped || m_position < 0 || m_position >= m_names.size())
        return;
    m_dropped = true;
    m_names.removeAt(m_position);
    --m_position; // the next advance() lands on the set that followed
    if (m_names.isEmpty())
        m_position = -1;
}

QString tourCaption(const TourPlan &plan)
{
    const QString position = QString::number(plan.position() + 1);
    const QString count = QString::number(plan.names().size());
    const QString text = plan.isPaused() ? Translate(QStringLiteral("%1 (tour %2 of %3, paused)"))
                                         : Translate(QStringLiteral("%1 (tour %2 of %3)"));
    return text.arg(plan.current(), position, count);
}

} // namespace ksbcc
