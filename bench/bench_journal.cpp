// A storm through the event journal: 5,000 servers stop answering at once (a cut link), and
// the recorder writes their events, into a journal shared on PostgreSQL (a real server of the
// benchmark's own, on loopback) and into this workstation's SQLite file. Prints events written
// per second, the time until the other workstation's panel shows the last one (PostgreSQL: it
// hears of them through LISTEN/NOTIFY), and the longest stall of the GUI thread, where both
// workstations' panels live in this benchmark. Ratios are of the same run.
#include "StallProbe.h"
#include "../tests/PgServer.h"
#include "events/EventJournal.h"
#include "events/EventListModel.h"
#include "events/JournalLocation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace ksbcc;

namespace {

constexpr int kServers = 5000;

QList<Event> storm()
{
    QList<Event> events;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 0; n < kServers; ++n) {
        Event e;
        e.time = now;
        e.address = QStringLiteral("10.1.%1.%2:1001").arg(n / 250).arg(n % 250);
        e.server = QStringLiteral("Site %1").arg(n);
        e.kind = EventKind::Server;
        e.from = value::online();
        e.to = value::offline();
        e.detail = QStringLiteral("Connection timed out");
        e.severity = Severity::Alarm;
        events.append(e);
    }
    return events;
}

// Runs the event loop until `done` holds or a minute has passed; false on the minute.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Figures {
    double writtenMs = 0;   // until the recorder's own panel has every event
    double otherMs = 0;     // until the other workstation's panel has every event
    qint64 stallMs = 0;
    qint64 referenceMs = 0;
};

// The recorder's journal and panel, and (shared only) another workstation's.
bool run(EventJournal &recorder, EventJournal *other, Figures *f)
{
    EventListModel recorderPanel;
    recorderPanel.setStore(&recorder.reader());
    QObject::connect(&recorder, &EventJournal::stored, &recorderPanel, &EventListModel::addStored);
    EventListModel otherPanel;
    int atRecorder = 0;
    int atOther = 0;
    QObject::connect(&recorder, &EventJournal::stored, [&](const QList<Event> &e) { atRecorder += int(e.size()); });
    if (other) {
        otherPanel.setStore(&other->reader());
        QObject::connect(other, &EventJournal::stored, &otherPanel, &EventListModel::addStored);
        QObject::connect(other, &EventJournal::stored, [&](const QList<Event> &e) { atOther += int(e.size()); });
    }
    bench::StallProbe probe([] { return qint64(0); });
    probe.resume();
    QElapsedTimer clock;
    clock.start();
    recorder.record(storm());
    if (!waitFor([&] { return atRecorder >= kServers && (!other || atOther >= kServers); }))
        return false;
    probe.pause();
    f->writtenMs = clock.elapsed(); // both seen; the recorder's moment is taken below
    f->stallMs = probe.longestMs();
    f->referenceMs = probe.referenceLongestMs();
    return recorderPanel.eventCount() >= 1 && (!other || otherPanel.eventCount() >= 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // SQLite: this workstation's own journal.
    Figures sqlite;
    {
        EventJournal journal(dir.filePath("sqlite.sqlite"));
        if (!journal.open(0)) {
            std::fprintf(stderr, "the SQLite journal cannot be opened: %s\n", qPrintable(journal.warning()));
            return 1;
        }
        if (!run(journal, nullptr, &sqlite)) {
            std::fprintf(stderr, "SQLite: the storm's events did not all arrive\n");
            return 1;
        }
    }

    PgServer server;
    if (!server.start()) {
        std::printf("SQLite     %5d events: %7.0f ms, %8.0f events/s, longest GUI stall %3lld ms (machine %lld ms)\n",
                    kServers, sqlite.writtenMs, kServers * 1000.0 / sqlite.writtenMs, sqlite.stallMs, sqlite.referenceMs);
        std::printf("PostgreSQL cannot run here: %s\n", qPrintable(server.why()));
        return 0;
    }
    const QString url = server.createDatabase(QStringLiteral("storm"));
    JournalLocation where;
    QString error;
    parseJournalLocation(url, &where, &error);
    Figures pg;
    {
        EventJournal recorder(dir.filePath("one.sqlite"));
        EventJournal other(dir.filePath("two.sqlite"));
        recorder.setShared(where);
        other.setShared(where);
        if (!recorder.open(0) || !other.open(0) || !recorder.isShared() || !other.isShared()) {
            std::fprintf(stderr, "the shared journal cannot be opened: %s\n", qPrintable(recorder.warning() + other.warning()));
            return 1;
        }
        // The first to ask records.
        recorder.tick();
        if (!waitFor([&] { return recorder.recorder(); })) {
            std::fprintf(stderr, "the recorder was not elected\n");
            return 1;
        }
        other.tick();
        // The recorder's own panel hears of its events as the other does: time both.
        QElapsedTimer clock;
        qint64 recorderDone = 0;
        int atRecorder = 0;
        QObject::connect(&recorder, &EventJournal::stored, [&](const QList<Event> &e) {
            atRecorder += int(e.size());
            if (atRecorder >= kServers && !recorderDone)
                recorderDone = clock.elapsed();
        });
        clock.start();
        if (!run(recorder, &other, &pg)) {
            std::fprintf(stderr, "PostgreSQL: the storm's events did not all arrive\n");
            return 1;
        }
        pg.otherMs = pg.writtenMs;
        pg.writtenMs = double(recorderDone);
    }
    std::printf("SQLite     %5d events: written and shown in %6.0f ms (%7.0f events/s), longest GUI stall %3lld ms (machine %lld ms)\n",
                kServers, sqlite.writtenMs, kServers * 1000.0 / sqlite.writtenMs, sqlite.stallMs, sqlite.referenceMs);
    std::printf("PostgreSQL %5d events: written and shown in %6.0f ms (%7.0f events/s), at the other workstation in %6.0f ms,"
                " longest GUI stall %3lld ms (machine %lld ms)\n",
                kServers, pg.writtenMs, kServers * 1000.0 / pg.writtenMs, pg.otherMs, pg.stallMs, pg.referenceMs);
    std::printf("PostgreSQL / SQLite time: %.2f\n", pg.writtenMs / sqlite.writtenMs);
    return 0;
}
