/*
 * Keeps the start steps sorted by order and runs them one after another; each step waits for the
 * previous step's done callback before it begins. Plain steps are wrapped as asynchronous ones
 * that call done at once. finished is emitted after the last step, or straight away when there are
 * no steps.
 */
#include "support/StartSequence.h"

#include <QPointer>
#include <algorithm>

namespace ksbcc {

StartSequence::StartSequence(QObject *parent)
    : QObject(parent)
{
}

void StartSequence::addStep(int order, const QString &name, std::function<void()> step)
{
    addAsyncStep(order, name, [step = std::move(step)](Done done) {
        step();
        done();
    });
}

void StartSequence::addAsyncStep(int order, const QString &name, AsyncStep step)
{
    // Stable: steps of the same order keep the order they were added in.
    const auto at = std::upper_bound(m_steps.begin(), m_steps.end(), order,
                                     [](int o, const Entry &e) { return o < e.order; });
    m_steps.insert(at, Entry {order, name, std::move(step)});
}

QStringList StartSequence::stepNames() const
{
    QStringList names;
    for (const Entry &e : m_steps)
        names.append(e.name);
    return names;
}

void StartSequence::run()
{
    if (m_started)
        return;
    m_started = true;
    runFrom(0);
}

void StartSequence::runFrom(size_t index)
{
    if (index >= m_steps.size()) {
        m_finished = true;
        emit finished();
        return;
    }
    emit stepStarted(m_steps[index].name);
    QPointer<StartSequence> self(this);
    // called makes a second done call from the same step do nothing. The QPointer ends the chain
    // if the sequence was deleted while a step was waiting.
    auto called = std::make_shared<bool>(false);
    m_steps[index].step([self, index, called] {
        if (*called || !self)
            return;
        *called = true;
        self->runFrom(index + 1);
    });
}

} // namespace ksbcc
