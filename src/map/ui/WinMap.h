#pragma once

#include <QString>
#include <QWidget>

namespace ksbcc {

class MapControl;

// The site-map window of one server: a frame around its map control MAP.
// Tag holds the Map node's key while the map is fetched, then the server node's key.
class WinMap : public QWidget
{
    Q_OBJECT
public:
    explicit WinMap(QWidget *parent = nullptr);

    MapControl *MAP() const { return m_map; }

    QString Tag;

signals:
    // A linked item was chosen on the map: its node key as the description gave it.
    void ItemChosen(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    MapControl *m_map;
};

} // namespace ksbcc
