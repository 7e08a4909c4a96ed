/*
 * Implements the events subcommand, which reads the event journal without writing to it and prints
 * the matching events. The options become an EventFilter, and the journal location picks either a
 * PgEventStore or the local SqliteEventStore file. The store's find result is printed oldest
 * first, as one TAB-separated line or one compact JSON object per event.
 */
#include "EventsCommand.h"

#include "events/EventJournal.h"
#include "events/JournalLocation.h"
#include "events/PgEventStore.h"
#include "events/SqliteEventStore.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace ksbcc::cli {

namespace {

// "2026-12-13", "2026-12-13T08:00" (local time, or with its offset) or a span back from now:
// "90m", "12h", "7d".
QDateTime sinceFrom(const QString &text, bool *ok)
{
    *ok = true;
    // Each suffix with its seconds per unit: "90m" is 90 × 60 = 5400 s back from now, and "7d" is
    // 7 × 86400 = 604800 s.
    static const QList<QPair<QChar, qint64>> units = {{u'm', 60}, {u'h', 3600}, {u'd', 86400}};
    for (const auto &[unit, seconds] : units) {
        if (text.endsWith(unit)) {
            // The text before the suffix must be a whole number. "xh" leaves ok false and falls
            // through to the date forms, which then decide ok.
            const qint64 n = text.chopped(1).toLongLong(ok);
            if (*ok && n >= 0)
                return QDateTime::currentDateTimeUtc().addSecs(-n * seconds);
        }
    }
    QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        at = QDate::fromString(text, Qt::ISODate).startOfDay();
    *ok = at.isValid();
    return at.toUTC();
}

} // namespace

int runEvents(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the events the desktop program recorded in its journal, oldest first:\n"
        "\"TIME<TAB>ADDRESS<TAB>SERVER<TAB>KIND<TAB>SUBJECT<TAB>FROM<TAB>TO<TAB>SEVERITY<TAB>OPERATOR\" (OPERATOR:\n"
        "user@host of who sent a command, empty for the rest), or one JSON object per line with --json\n"
        "(the keys of watch --json, plus id, severity, acknowledged and operator for a command).\n"
        "Reads only; works while the desktop program runs. --journal reads a shared journal instead."));
    parser.addOption(QCommandLineOption(QStringLiteral("since"),
                                        QStringLiteral("Events from TIME on: a date, a date and time (ISO 8601), or a span back from now such as 90m, 12h, 7d."),
                                        QStringLiteral("TIME")));
    parser.addOption(QCommandLineOption(QStringLiteral("server"),
                                        QStringLiteral("Events of servers whose name or address contains TEXT."),
                                        QStringLiteral("TEXT")));
    parser.addOption(QCommandLineOption(QStringLiteral("kind"),
                                        QStringLiteral("Events of this kind (server, input, output, engine, power, camera, alert, name, version, admin, picture, command); may be repeated."),
                                        QStringLiteral("K")));
    parser.addOption(QCommandLineOption(QStringLiteral("alarms"), QStringLiteral("Alarms only.")));
    parser.addOption(QCommandLineOption(QStringLiteral("journal"),
                                        QStringLiteral("The journal to read: sqlite (this workstation's) or postgresql://user@host:port/database (default: $KSBCC_JOURNAL, then the Journal setting, then sqlite)."),
                                        QStringLiteral("URL")));
    QStringList sub = args;
    // The parser sees "events" as its program name, so help and messages name the subcommand; no
    // positional arguments are allowed (0, 0).
    sub[0] = QStringLiteral("events");
    if (auto stop = parseSubcommand(io, parser, sub, 0, 0))
        return *stop;

    EventFilter filter;
    if (parser.isSet(QStringLiteral("since"))) {
        bool ok = false;
        filter.since = sinceFrom(parser.value(QStringLiteral("since")), &ok);
        if (!ok)
            return io.fail(QStringLiteral("events: --since needs a date, a date and time, or a span such as 12h"));
    }
    filter.server = parser.value(QStringLiteral("server"));
    // --kind may be repeated, and each value may list names separated by commas: "--kind
    // input,output --kind alert" gives three kinds. The first unknown name stops the command with
    // exit code 2.
    for (const QString &names : parser.values(QStringLiteral("kind"))) {
        for (const QString &name : names.split(u',', Qt::SkipEmptyParts)) {
            EventKind kind;
            if (!kindFromName(name.trimmed(), &kind))
                return io.fail(QStringLiteral("events: unknown kind \"") + name + QStringLiteral("\" (see --help)"));
            filter.kinds.append(kind);
        }
    }
    filter.alarmsOnly = parser.isSet(QStringLiteral("alarms"));
    const bool json = wantsJson(parser);

    JournalLocation where;
    QString problem;
    if (!parseJournalLocation(journalText(parser.value(QStringLiteral("journal"))), &where, &problem))
        return io.fail(QStringLiteral("events: --journal: ") + problem);
    std::unique_ptr<EventStore> journal;
    // A shared journal is opened in read mode and the local one read-only, so reading works while
    // the desktop program writes.
    if (where.shared) {
        auto shared = std::make_unique<PgEventStore>(where, PgEventStore::Mode::Read);
        if (!shared->open())
            return io.fail(QStringLiteral("events: the journal cannot be read: ") + shared->lastError());
        journal = std::move(shared);
    } else {
        const QString path = EventJournal::defaultPath();
        // A missing journal file means nothing was recorded yet, so the command prints nothing and
        // exits with code 0, not an error.
        if (!QFileInfo::exists(path))
            return ExitOk; // nothing recorded yet
        auto local = std::make_unique<SqliteEventStore>(path, SqliteEventStore::Mode::ReadOnly);
        if (!local->open())
            return io.fail(QStringLiteral("events: the journal cannot be read: ") + local->lastError());
        journal = std::move(local);
    }
    QList<Event> events = journal->find(filter);
    // The result of find alone cannot tell an empty journal from a failed read, so lastError is
    // checked.
    if (!journal->lastError().isEmpty())
        return io.fail(QStringLiteral("events: the journal cannot be read: ") + journal->lastError());
    // Reversing the list from find gives the oldest-first order the description promises.
    std::reverse(events.begin(), events.end());
    for (const Event &e : std::as_const(events)) {
        // JSON mode writes one compact object per line, not one indented document through
        // writeJson, so each event stays a line of its own.
        if (json) {
            QJsonObject o = eventToJson(e);
            o.insert(QStringLiteral("id"), e.id);
            o.insert(QStringLiteral("severity"), severityName(e.severity));
            o.insert(QStringLiteral("acknowledged"), e.acknowledged);
            if (!e.acknowledgedBy.isEmpty()) {
                o.insert(QStringLiteral("acknowledged_by"), e.acknowledgedBy);
                o.insert(QStringLiteral("acknowledged_at"), eventTimeText(e.acknowledgedAt));
            }
            io.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        } else {
            // Text mode prints nine TAB-separated fields, in the order of the header in the help
            // text.
            io.writeLine(QStringList{eventTimeText(e.time), e.address, e.server, kindName(e.kind), e.subject, e.from,
                                     e.to, severityName(e.severity), e.operatorName}
                             .join(u'\t'));
        }
    }
    return ExitOk;
}

} // namespace ksbcc::cli
