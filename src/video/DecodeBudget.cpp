#include "video/DecodeBudget.h"

namespace ksbcc {

DecodeBudget::DecodeBudget(double share, qint64 burstNs)
    : m_share(qBound(0.0, share, 1.0))
    , m_burstNs(qMax<qint64>(0, burstNs))
    , m_creditNs(m_burstNs)
{
}

void DecodeBudget::refill(qint64 nowNs)
{
    if (m_lastNs >= 0 && nowNs > m_lastNs)
        m_creditNs = qMin(m_burstNs, m_creditNs + qint64(double(nowNs - m_lastNs) * m_share));
    if (nowNs > m_lastNs)
        m_lastNs = nowNs;
}

bool DecodeBudget::allows(qint64 nowNs)
{
    refill(nowNs);
    return m_creditNs > 0;
}

void DecodeBudget::spend(qint64 ns)
{
    // A debt is kept: a long decode is paid back before the next one in place.
    m_creditNs -= qMax<qint64>(0, ns);
}

} // namespace ksbcc
