#include "events/JournalLocation.h"

#include "support/Settings.h"

#include <QUrl>
#include <QUrlQuery>

namespace ksbcc {

namespace {

// The connection options libpq takes from the URL; the rest (host, port and so on) are the
// URL's own parts, and a password is never taken.
const char *const kOptions[] = {"sslmode", "sslrootcert", "sslcert", "sslkey", "sslcrl", "service",
                                "connect_timeout", "application_name", "target_session_attrs"};

bool knownOption(const QString &key)
{
    for (const char *name : kOptions) {
        if (key == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

QString JournalLocation::text() const
{
    if (!shared)
        return QStringLiteral("sqlite");
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(u'/' + database);
    if (!options.isEmpty()) {
        QUrlQuery query;
        query.setQueryItems(options);
        url.setQuery(query);
    }
    return url.toString();
}

bool parseJournalLocation(const QString &text, JournalLocation *location, QString *error)
{
    *location = JournalLocation();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return true;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The echoed URL has its password removed.
    if (!url.isValid() || (scheme != u"postgresql" && scheme != u"postgres")) {
        *error = QStringLiteral("not a journal: \"%1\" (sqlite or postgresql://user@host:port/database)")
                     .arg(url.isValid() ? url.toString(QUrl::RemovePassword) : QStringLiteral("?"));
        return false;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("the journal's URL holds a password; put it in ~/.pgpass, PGPASSWORD or a service file");
        return false;
    }
    // mid(1) drops the leading slash: "/events" gives "events", while "/a/b" keeps a slash and is
    // refused below.
    const QString database = url.path().mid(1);
    if (url.host().isEmpty() || database.isEmpty() || database.contains(u'/')) {
        *error = QStringLiteral("the journal's URL needs a host and a database: postgresql://user@host:port/database");
        return false;
    }
    location->shared = true;
    location->user = url.userName();
    location->host = url.host();
    location->port = url.port(5432);
    location->database = database;
    // Values are taken fully decoded, so a percent-encoded option is kept in its plain form.
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[key, value] : items) {
        if (!knownOption(key)) {
            *error = QStringLiteral("the journal's URL has an option not taken here: %1").arg(key);
            *location = JournalLocation();
            return false;
        }
        location->options.append({key, value});
    }
    return true;
}

QString journalText(const QString &commandLine)
{
    if (!commandLine.isEmpty())
        return commandLine;
    const QString fromEnvironment = qEnvironmentVariable("KSBCC_JOURNAL");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return readSetting(QStringLiteral("Journal"), QStringLiteral("sqlite"));
}

} // namespace ksbcc
