#include "support/AppState.h"

namespace ksbcc {

AppState::AppState(QObject *parent)
    : QObject(parent)
{
}

void AppState::showWarning(const QString &text)
{
    // The same warning again moves to the front instead of being listed twice.
    m_warnings.removeAll(text);
    m_warnings.append(text);
    emit warningsChanged();
}

void AppState::clearWarning(const QString &text)
{
    if (m_warnings.removeAll(text) > 0)
        emit warningsChanged();
}

} // namespace ksbcc
