#include "servers/ConnectionTest.h"

#include "protocol/HttpTypes.h"
#include "support/Translate.h"

namespace ksbcc {

QString connectionTestFailure(const HttpResponse &response, bool lookupFailed)
{
    if (lookupFailed)
        return Translate(QStringLiteral("The dynamic address could not be looked up"));
    const int status = response.status;
    if (status == 401 || status == 403)
        return Translate(QStringLiteral("Wrong user name or password"));
    switch (response.error) {
    case QNetworkReply::HostNotFoundError:
        return Translate(QStringLiteral("Host not found"));
    case QNetworkReply::ConnectionRefusedError:
        return Translate(QStringLiteral("Connection refused: nothing answers at this address and port"));
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return Translate(QStringLiteral("No answer in time"));
    case QNetworkReply::RemoteHostClosedError:
        return Translate(QStringLiteral("The server closed the connection before its reply was complete"));
    default:
        break;
    }
    // An answer came, but not a whole status report: another kind of server, or one past its bound.
    if (status > 0 || response.error == QNetworkReply::ProtocolFailure) {
        const QString what = Translate(QStringLiteral("Not a status report"));
        return status > 0 && status != 200 ? what + QStringLiteral(" (HTTP ") + QString::number(status) + u')' : what;
    }
    return response.errorText.isEmpty() ? Translate(QStringLiteral("No reply")) : response.errorText;
}

} // namespace ksbcc
