#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace ksbcc {

struct HttpResponse;

// Why a server gave no status report. The HTTP layer knows it; the tree's tool tip, the server
// editor's connection test, the connection report and the command-line tool all say it in the
// same words.
struct NoAnswerReason {
    enum Kind {
        None,             // it answered
        AccountNotFound,  // the dynamic-address service does not know the account
        LookupFailed,     // the dynamic-address service itself could not be asked (see `detail`)
        BadLookupAnswer,  // the service answered something that is not one address (in `detail`)
        HostNotFound,
        Refused,
        ConnectTimeout,
        ReplyTimeout,     // connected and asked, no reply
        StalledReply,     // the reply began and stopped
        SlowReply,        // the reply came below the minimum rate
        Closed,           // the server closed the connection before the reply was complete
        WrongCredentials, // 401
        AccessDenied,     // 403
        OtherStatus,      // any other status than 200 (in `status`)
        NotStatusReport,  // an answer, but not HTTP or not a report
        TooLarge,
        UntrustedCertificate, // HTTPS: no authority vouches for it and the operator did not accept it
        CertificateChanged,   // HTTPS: not the certificate the operator accepted for this server
        RedirectLoop,
        Other,            // what the network layer said, in `detail`
    };

    Kind kind = None;
    int status = 0;
    QString detail;

    bool isNone() const { return kind == None; }
    // Translated, starting in lower case where the language allows, to stand after a colon:
    // "wrong user name or password (401)".
    QString text() const;
    // A short fixed English word for scripts ("refused", "timeout-reply", "status-401", ...).
    QString code() const;

    friend bool operator==(const NoAnswerReason &, const NoAnswerReason &) = default;
};

// The reason of a status request that came back with `response`. `lookup` is the look-up's
// response when the dynamic address could not be found (nullptr otherwise).
NoAnswerReason noAnswerReason(const HttpResponse &response, const HttpResponse *lookup = nullptr);

// "14:02" on the day of `now`, "2026-03-04 14:02" before it.
QString clockText(const QDateTime &when, const QDateTime &now);

// "Not answering since 14:02: wrong user name or password (401)" (the date is added when `since`
// is not on the day of `now`).
QString notAnsweringText(const NoAnswerReason &reason, const QDateTime &since, const QDateTime &now);

} // namespace ksbcc

Q_DECLARE_METATYPE(ksbcc::NoAnswerReason)
