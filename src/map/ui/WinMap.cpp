#include "map/ui/WinMap.h"

#include "map/ui/MapControl.h"
#include "support/Twips.h"

#include <QResizeEvent>

namespace ksbcc {

WinMap::WinMap(QWidget *parent) : QWidget(parent), m_map(new MapControl(this))
{
    setObjectName(QStringLiteral("WinMap"));
    m_map->setObjectName(QStringLiteral("MAP"));
    setFocusProxy(m_map);
    connect(m_map, &MapControl::ItemChosen, this, &WinMap::ItemChosen);
}

void WinMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Leave a 6-pixel margin and the caption bar, as the window always has; a collapsed
    // window gives negative sizes, which are not applied until the next resize.
    const int caption = int(ScreenMetricTwips(4).value_or(0.0) / twipsPerPixelY());
    const int w = width() - 6;
    const int h = height() - caption - 6;
    if (w >= 0 && h >= 0)
        m_map->setGeometry(0, 0, w, h);
    m_map->setMapOption(false);
}

} // namespace ksbcc
