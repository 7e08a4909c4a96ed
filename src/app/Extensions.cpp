#include "app/Extensions.h"

#include "app/Master.h"

namespace ksbcc {

void installExtensions(Master &master)
{
    Q_UNUSED(master);
}

} // namespace ksbcc
