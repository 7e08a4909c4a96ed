/*
 * Turns the outcome of a status request, and of the dynamic-address look-up when there was one,
 * into a NoAnswerReason. noAnswerReason picks the kind by checking in a fixed order: look-up
 * failures, then 401 and 403, then size and certificate flags, then the network error, then the
 * remaining status. text() gives the translated words for each kind and code() a fixed script
 * word. clockText and notAnsweringText put a reason into the "Not answering since" sentence.
 */
#include "protocol/NoAnswerReason.h"

#include "protocol/HttpTypes.h"
#include "protocol/ServerRequests.h"
#include "support/Translate.h"

namespace ksbcc {

namespace {

NoAnswerReason reasonOf(NoAnswerReason::Kind kind, int status = 0, const QString &detail = QString())
{
    NoAnswerReason r;
    r.kind = kind;
    r.status = status;
    r.detail = detail;
    return r;
}

// HttpTimeout::None and Reply both fall through to ReplyTimeout, so a time-out that names no more
// precise phase reads as no reply after asking.
NoAnswerReason::Kind timeoutKind(HttpTimeout timeout)
{
    switch (timeout) {
    case HttpTimeout::Connect: return NoAnswerReason::ConnectTimeout;
    case HttpTimeout::Stalled: return NoAnswerReason::StalledReply;
    case HttpTimeout::TooSlow: return NoAnswerReason::SlowReply;
    case HttpTimeout::None:
    case HttpTimeout::Reply: break;
    }
    return NoAnswerReason::ReplyTimeout;
}

} // namespace

// A look-up response, when given, decides the kind on its own and the status response is not
// examined. The order of the checks below matters: a flag checked earlier wins over whatever error
// code comes with it.
NoAnswerReason noAnswerReason(const HttpResponse &response, const HttpResponse *lookup)
{
    using R = NoAnswerReason;
    if (lookup) {
        // The service answers an unknown account with 404, or with nothing at all.
        const bool unknown = lookup->status == 404
            || (lookup->isOk() && lookup->body.trimmed().isEmpty());
        if (unknown)
            return reasonOf(R::AccountNotFound);
        // A successful answer that is not one host[:port] keeps its text, with runs of blanks
        // collapsed and cut to 100 characters plus "...".
        if (lookup->isOk() && lookupResult(*lookup).isEmpty()) {
            QString answer = lookup->text().simplified();
            if (answer.size() > 100)
                answer = answer.left(100) + QStringLiteral("...");
            return reasonOf(R::BadLookupAnswer, lookup->status, answer);
        }
        // Other look-up failures are classified by the same rules, called without a look-up so the
        // recursion stops. For example, a refused look-up becomes LookupFailed with the detail
        // "connection refused: ...", and a None inner reason leaves the detail empty.
        const NoAnswerReason inner = noAnswerReason(*lookup);
        return reasonOf(R::LookupFailed, lookup->status, inner.isNone() ? QString() : inner.text());
    }
    const int status = response.status;
    // Decided by the status alone, whatever the network layer reported alongside it.
    if (status == 401)
        return reasonOf(R::WrongCredentials, status);
    if (status == 403)
        return reasonOf(R::AccessDenied, status);
    if (response.tooLarge)
        return reasonOf(R::TooLarge, status);
    if (response.tls == TlsFailure::Untrusted)
        return reasonOf(R::UntrustedCertificate, status, response.errorText);
    if (response.tls == TlsFailure::Changed)
        return reasonOf(R::CertificateChanged, status);
    // NoError with 200 is the only answered case; NoError with any other status falls through to
    // OtherStatus below.
    switch (response.error) {
    case QNetworkReply::NoError:
        if (status == 200)
            return {};
        break;
    case QNetworkReply::HostNotFoundError: return reasonOf(R::HostNotFound);
    case QNetworkReply::ConnectionRefusedError: return reasonOf(R::Refused);
    case QNetworkReply::TimeoutError: return reasonOf(timeoutKind(response.timeout), status);
    case QNetworkReply::RemoteHostClosedError: return reasonOf(R::Closed, status);
    case QNetworkReply::TooManyRedirectsError: return reasonOf(R::RedirectLoop, status);
    case QNetworkReply::ProtocolFailure: return reasonOf(R::NotStatusReport, status);
    default:
        break;
    }
    // Errors the switch left are classified by status. A 500 gives OtherStatus (code
    // "status-500"), a 200 with an error gives NotStatusReport, and no status at all gives Other
    // with the layer's error text.
    if (status > 0 && status != 200)
        return reasonOf(R::OtherStatus, status);
    if (status == 200)
        return reasonOf(R::NotStatusReport, status);
    return reasonOf(R::Other, status, response.errorText);
}

// LookupFailed, BadLookupAnswer and OtherStatus fill in their detail or status. Other leaves the
// switch and shows its detail as it is, or "no reply" when that is empty.
QString NoAnswerReason::text() const
{
    switch (kind) {
    case None: return QString();
    case AccountNotFound: return Translate(QStringLiteral("the dynamic-address service does not know this account"));
    case LookupFailed:
        return detail.isEmpty() ? Translate(QStringLiteral("the dynamic address could not be looked up"))
                                : Translate(QStringLiteral("the dynamic address could not be looked up: %1")).arg(detail);
    case BadLookupAnswer:
        return Translate(QStringLiteral("the dynamic-address service answered \"%1\", which is not one host and port: nothing was sent there")).arg(detail);
    case HostNotFound: return Translate(QStringLiteral("host not found"));
    case Refused: return Translate(QStringLiteral("connection refused: nothing answers at this address and port"));
    case ConnectTimeout: return Translate(QStringLiteral("time-out while connecting"));
    case ReplyTimeout: return Translate(QStringLiteral("time-out waiting for the reply"));
    case StalledReply: return Translate(QStringLiteral("time-out: the reply stopped coming"));
    case SlowReply: return Translate(QStringLiteral("time-out: the reply came too slowly"));
    case Closed: return Translate(QStringLiteral("the server closed the connection before its reply was complete"));
    case WrongCredentials: return Translate(QStringLiteral("wrong user name or password (401)"));
    case AccessDenied: return Translate(QStringLiteral("access denied for this user (403)"));
    case OtherStatus: return Translate(QStringLiteral("not a status report (HTTP %1)")).arg(status);
    case NotStatusReport: return Translate(QStringLiteral("not a status report"));
    case TooLarge: return Translate(QStringLiteral("reply too large"));
    case UntrustedCertificate:
        return Translate(QStringLiteral("the server's certificate is not trusted: no authority known here vouches for it (compare its fingerprint and accept it in the server editor's test, or with ksbcc-cli trust)"));
    case CertificateChanged:
        return Translate(QStringLiteral("the server's certificate changed: it is not the one accepted for this server, nothing was sent"));
    case RedirectLoop: return Translate(QStringLiteral("redirect loop"));
    case Other: break;
    }
    return detail.isEmpty() ? Translate(QStringLiteral("no reply")) : detail;
}

// Untranslated so scripts can match it. 401, 403 and other statuses share one form: 403 gives
// "status-403".
QString NoAnswerReason::code() const
{
    switch (kind) {
    case None: return QString();
    case AccountNotFound: return QStringLiteral("account-not-found");
    case LookupFailed: return QStringLiteral("lookup-failed");
    case BadLookupAnswer: return QStringLiteral("lookup-bad-answer");
    case HostNotFound: return QStringLiteral("host-not-found");
    case Refused: return QStringLiteral("refused");
    case ConnectTimeout: return QStringLiteral("timeout-connect");
    case ReplyTimeout: return QStringLiteral("timeout-reply");
    case StalledReply: return QStringLiteral("timeout-stalled");
    case SlowReply: return QStringLiteral("timeout-slow");
    case Closed: return QStringLiteral("closed");
    case WrongCredentials:
    case AccessDenied:
    case OtherStatus: return QStringLiteral("status-") + QString::number(status);
    case NotStatusReport: return QStringLiteral("not-a-report");
    case TooLarge: return QStringLiteral("too-large");
    case UntrustedCertificate: return QStringLiteral("certificate-untrusted");
    case CertificateChanged: return QStringLiteral("certificate-changed");
    case RedirectLoop: return QStringLiteral("redirect-loop");
    case Other: break;
    }
    return QStringLiteral("other");
}

// Compares only the calendar dates, so any other day, earlier or later, gets the full date.
QString clockText(const QDateTime &when, const QDateTime &now)
{
    return when.date() == now.date() ? when.toString(QStringLiteral("HH:mm"))
                                     : when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString notAnsweringText(const NoAnswerReason &reason, const QDateTime &since, const QDateTime &now)
{
    return Translate(QStringLiteral("Not answering since %1: %2")).arg(clockText(since, now), reason.text());
}

} // namespace ksbcc
