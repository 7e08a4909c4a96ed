/*
 * Builds the site map a simulated server offers. offersSiteMap decides from the version's build
 * number whether one is served, siteMapPicture paints a fixed four-room plan as a PNG, and
 * siteMapDescription places labels, cameras, inputs and an output at pixel coordinates of that
 * plan. A value in ServerState::extra can replace either output whole.
 */
#include "SiteMap.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace fleetsim {

namespace {

// Rooms of the plan in picture pixels; items are placed relative to them.
const QRect kRooms[] = {
    {20, 20, 300, 220},   // office
    {320, 20, 460, 220},  // hall
    {20, 240, 420, 240},  // store
    {440, 240, 340, 240}, // yard
};

// The camera name is the last field, so a comma in it would split it; for example, "Gate, north"
// becomes "Gate  north".
QString labelField(const QString &text)
{
    // Commas separate fields; a name must not add any.
    QString t = text;
    return t.replace(u',', u' ');
}

} // namespace

bool offersSiteMap(const ServerState &server)
{
    bool ok = false;
    // The last four characters of the version are read as the build: "5.3.0.1000" gives 1000, so
    // no map, and a non-numeric tail gives no map either.
    const int build = server.version.right(4).toInt(&ok);
    return ok && build >= 1854;
}

QByteArray siteMapPicture(const ServerState &server)
{
    if (server.extra.contains(QStringLiteral("map.picture")))
        return server.extra.value(QStringLiteral("map.picture")).toLatin1();

    QImage image(SiteMapWidth, SiteMapHeight, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf1, 0xe8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Floor tiles, then walls with door gaps.
    p.setPen(QPen(QColor(0xe2, 0xdd, 0xcf), 1));
    for (int x = 0; x < SiteMapWidth; x += 20)
        p.drawLine(x, 0, x, SiteMapHeight);
    for (int y = 0; y < SiteMapHeight; y += 20)
        p.drawLine(0, y, SiteMapWidth, y);
    const QColor fills[] = {QColor(0xdc, 0xe8, 0xf5), QColor(0xe9, 0xf2, 0xdc), QColor(0xf5, 0xe6, 0xd3),
                            QColor(0xe4, 0xe4, 0xe4)};
    int n = 0;
    for (const QRect &room : kRooms) {
        p.setPen(Qt::NoPen);
        // Each room gets the next of the four fills; the walls are drawn over all rooms
        // afterwards.
        p.setBrush(fills[n++ % 4]);
        p.drawRect(room);
    }
    p.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), 6, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    for (const QRect &room : kRooms)
        p.drawRect(room);
    // Door gaps.
    p.setPen(QPen(QColor(0xf4, 0xf1, 0xe8), 8));
    // The gaps are painted in the background colour across shared walls: office–hall at x 320,
    // office–store and hall–yard along y 240, and store–yard at x 440.
    p.drawLine(320, 100, 320, 150);
    p.drawLine(150, 240, 210, 240);
    p.drawLine(560, 240, 620, 240);
    p.drawLine(440, 330, 440, 380);
    // Furniture hints.
    p.setPen(QPen(QColor(0x8a, 0x7f, 0x6a), 2));
    p.setBrush(QColor(0xc9, 0xb8, 0x96));
    p.drawRect(60, 60, 90, 40);
    p.drawRect(180, 60, 90, 40);
    p.drawRect(60, 300, 300, 30);
    p.drawRect(60, 380, 300, 30);
    p.drawEllipse(QPoint(550, 120), 40, 40);
    // end finishes painting before the image is saved.
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray siteMapDescription(const ServerState &server)
{
    if (server.extra.contains(QStringLiteral("map.description")))
        return server.extra.value(QStringLiteral("map.description")).toLatin1();

    QStringList lines;
    lines << QStringLiteral("LBL_Office,40,40,Office") << QStringLiteral("LBL_Hall,340,40,Hall")
          << QStringLiteral("LBL_Store,40,260,Store") << QStringLiteral("LBL_Yard,460,260,Yard");
    // Cameras along the walls, in the order the server lists them.
    const QPoint cameraSpots[] = {{290, 50},  {750, 50},  {50, 450},  {750, 450}, {300, 200},
                                  {600, 200}, {200, 300}, {620, 300}, {100, 200}, {500, 400}};
    qsizetype i = 0;
    for (const Camera &camera : server.cameras) {
        // The ten spots are used in turn, and each further round of ten moves down 12 pixels, so
        // camera index 11 lands at (750, 62).
        const QPoint at = cameraSpots[i % std::size(cameraSpots)] + QPoint(0, int(i / std::size(cameraSpots)) * 12);
        lines << QStringLiteral("CAM_%1,%2,%3,%4").arg(camera.device).arg(at.x()).arg(at.y()).arg(labelField(camera.name));
        ++i;
    }
    const QPoint inputSpots[] = {{320, 125}, {180, 240}};
    for (qsizetype k = 0; k < server.inputs.size() && k < 2; ++k) {
        // A non-numeric id gives 0, and the number is zero-padded to five digits, so input "3" is
        // tagged SEN_EXT00003.
        const int number = server.inputs.at(k).id.toInt();
        lines << QStringLiteral("SEN_EXT%1,%2,%3,Sensor").arg(number, 5, 10, QLatin1Char('0'))
                     .arg(inputSpots[k].x()).arg(inputSpots[k].y());
    }
    if (!server.outputs.isEmpty())
        lines << QStringLiteral("OUT_OUT%1,590,240,Output").arg(server.outputs.first().id);
    // Unlike the status report, the text ends with a single CR LF.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace fleetsim
