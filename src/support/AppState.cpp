#include "support/AppState.h"

namespace ksbcc {

AppState::AppState(QObject *parent)
    : QObject(parent)
{
}

} // namespace ksbcc
