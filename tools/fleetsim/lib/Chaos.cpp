#include "Chaos.h"

#include "Fleet.h"
#include "SimServer.h"

namespace fleetsim {

namespace {
// A server switches in about one round of four: a troubled one comes back, an answering one
// goes down, answers garbage or hangs.
constexpr quint32 kSwitchOneIn = 4;
const Failure kTrouble[] = {Failure::Refuse, Failure::Garbage, Failure::Hang};
}

Chaos::Chaos(Fleet &fleet, quint32 seed, QObject *parent)
    : QObject(parent), m_fleet(fleet), m_random(seed)
{
    connect(&m_timer, &QTimer::timeout, this, &Chaos::step);
}

void Chaos::start(int periodMs)
{
    m_timer.start(qMax(1, periodMs));
}

bool Chaos::marked(const SimServer &server)
{
    return server.state().extra.value(QStringLiteral("chaos")) == QLatin1String("1");
}

void Chaos::step()
{
    for (SimServer *server : m_fleet.servers()) {
        if (!marked(*server))
            continue;
        // Two draws for every marked server, switching or not, so that one server's fate does
        // not shift the others'.
        const bool switching = m_random.bounded(kSwitchOneIn) == 0;
        const Failure trouble = kTrouble[m_random.bounded(3)];
        if (!switching)
            continue;
        const Failure next = server->state().failure == Failure::None ? trouble : Failure::None;
        server->setFailure(next);
        ++m_switches;
        emit switched(server->state().name, failureName(next));
    }
}

} // namespace fleetsim
