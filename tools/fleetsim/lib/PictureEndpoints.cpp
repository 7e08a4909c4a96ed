// The cameras' picture addresses: one JPEG per request.
//   <stream base>/<user>:<password>?live-special<token>   (stream base "/live/<device>")
//   <stream base>/<user>:<password>?reconnect               (recorded in extra "reconnects")
//   /$openlogin/<user>/<password>/kws_sorbelin$img?Device=<device>
// The token is "%AUTOFORMAT%" or width(4) "x" height(4) quality(3), e.g. "0320x0200040".
#include "CommandRegistry.h"
#include "Endpoints.h"
#include "SimServer.h"
#include "TestPicture.h"

#include <QDateTime>

namespace fleetsim {

namespace {

// Used for the "%AUTOFORMAT%" or empty token; the still picture uses viewerSize with the same
// quality.
constexpr QSize autoSize(320, 240);
constexpr int autoQuality = 60;
constexpr QSize viewerSize(640, 480);

const Camera *findCamera(const ServerState &state, const QByteArray &device)
{
    bool ok = false;
    // Devices compare as numbers, so "03" finds device 3 and non-numeric text finds none; the
    // first camera with that number wins.
    const int number = device.toInt(&ok);
    for (const Camera &camera : state.cameras) {
        if (ok && camera.device == number)
            return &camera;
    }
    return nullptr;
}

int digits(const QByteArray &text, int from, int count)
{
    bool ok = false;
    const int value = text.mid(from, count).toInt(&ok);
    // -1 when the text is missing or not a number: "0320" gives 320.
    return ok ? value : -1;
}

SimReply picture(const Camera &camera, QSize size, int quality)
{
    SimReply reply;
    reply.status = 200;
    reply.addHeader("Content-Type", "image/jpeg");
    reply.addHeader("Cache-Control", "no-cache");
    reply.body = testPictureJpeg(camera.name, camera.device, size, quality, QDateTime::currentMSecsSinceEpoch());
    return reply;
}

SimReply livePicture(CommandContext &c)
{
    // /live/<device>/<user>:<password>?live-special<token>
    const QByteArray target = c.request.target;
    const qsizetype query = target.indexOf('?');
    const QByteArray path = target.left(query < 0 ? target.size() : query);
    const QByteArray rest = path.mid(6); // after "/live/"
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return SimReply::text(404, "not found");
    const Camera *camera = findCamera(c.state, rest.left(slash));
    if (!camera)
        return SimReply::text(404, "no such camera");

    // Decoding first lets the parts carry encoded characters; the split is at the first colon, so
    // "bob:a%3Ab" gives user "bob" and password "a:b".
    const QByteArray login = QByteArray::fromPercentEncoding(rest.mid(slash + 1));
    const qsizetype colon = login.indexOf(':');
    const QString user = QString::fromLatin1(colon < 0 ? login : login.left(colon));
    const QString password = colon < 0 ? QString() : QString::fromLatin1(login.mid(colon + 1));
    // A server with neither user nor password accepts any credentials.
    const bool open = c.state.user.isEmpty() && c.state.password.isEmpty();
    if (!open && (user != c.state.user || password != c.state.password)) {
        SimReply reply = SimReply::text(401, "401 Unauthorized");
        return reply;
    }

    const QByteArray queryText = query < 0 ? QByteArray() : QByteArray::fromPercentEncoding(target.mid(query + 1));
    // The camera menu's "Reconnect": the server reconnects to the camera and says OK.
    if (queryText == "reconnect") {
        QString &reconnects = c.state.extra[QStringLiteral("reconnects")];
        const QString device = QString::number(camera->device);
        // A comma-separated device list: reconnects on 2 then 5 leave "2,5".
        reconnects = reconnects.isEmpty() ? device : reconnects + QLatin1Char(',') + device;
        return SimReply::text(200, "OK\r\n");
    }
    if (!queryText.startsWith("live-special"))
        return SimReply::text(400, "bad request");
    // Skips the 12 characters of "live-special".
    const QByteArray token = queryText.mid(12);
    if (token == "%AUTOFORMAT%" || token.isEmpty())
        return picture(*camera, autoSize, autoQuality);
    // "0320x0200040" gives width 320, height 200 and quality 40.
    const int width = digits(token, 0, 4);
    const int height = digits(token, 5, 4);
    const int quality = digits(token, 9, 3);
    // The checks run in order, so at(4) is reached only when height parsed, which needs at least
    // six characters; quality 0 passes here and becomes 1 below.
    if (width <= 0 || height <= 0 || quality < 0 || token.at(4) != 'x')
        return SimReply::text(400, "bad format");
    // A real server caps what it renders; so does this one.
    const QSize size(qBound(8, width, 1920), qBound(8, height, 1080));
    return picture(*camera, size, qBound(1, quality, 100));
}

// Credentials were checked by the server before the command is reached.
SimReply stillPicture(CommandContext &c)
{
    const Camera *camera = findCamera(c.state, c.command.mid(11)); // after "img?Device="
    if (!camera)
        return SimReply::text(404, "no such camera");
    return picture(*camera, viewerSize, autoQuality);
}

} // namespace

void registerPictureEndpoints(CommandRegistry &registry)
{
    // Two routes: a path prefix for the stream address and a command prefix for the still picture.
    registry.addPath("/live/", livePicture);
    registry.addCommandPrefix("img?Device=", stillPicture);
}

} // namespace fleetsim
