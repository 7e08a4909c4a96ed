// The event journal's side for a journal shared on PostgreSQL (see EventJournal.h).
#include "events/EventJournal.h"

#include "events/PgEventStore.h"
#include "events/SharedJournalWriter.h"
#include "support/Logging.h"
#include "support/Translate.h"

#include <QSqlDriver>

namespace ksbcc {

void EventJournal::setShared(const JournalLocation &where)
{
    m_where = where;
}

bool EventJournal::openShared(int retentionDays)
{
    m_thread.setObjectName(QStringLiteral("journal"));
    m_thread.start();
    auto *writer = new SharedJournalWriter(m_path, m_where);
    writer->moveToThread(&m_thread);
    connect(writer, &SharedJournalWriter::stateChanged, this, &EventJournal::onSharedState);
    bool ok = false;
    QString error;
    bool online = false;
    QMetaObject::invokeMethod(
        writer,
        [writer, retentionDays, &ok, &error, &online] {
            ok = writer->open(retentionDays, &error);
            online = writer->online();
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        // A database of a newer program is left alone: this workstation keeps its own journal.
        QMetaObject::invokeMethod(writer, [writer] { delete writer; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        m_where = JournalLocation();
        m_warning = Translate(QStringLiteral("The shared event journal cannot be used; events are kept in this workstation's journal:"))
            + u' ' + error;
        qCWarning(lcFiles).noquote() << m_warning;
        return false;
    }
    m_writer = writer;
    m_inMemory = false;
    m_sharedReader = std::make_unique<PgEventStore>(m_where, PgEventStore::Mode::Read);
    // The panel's reads go to the database from this thread: only while the writer reaches it,
    // so a lost database does not hold up the windows (the writer's thread finds out).
    m_online = online;
    if (online)
        openSharedReader();
    return true;
}

bool EventJournal::openSharedReader()
{
    if (!m_sharedReader->open() || !m_sharedReader->listen())
        return false;
    connect(m_sharedReader->driver(), &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
                onNotification(name, payload);
            });
    // What was there before is read by the panel; from the second connection on, what came while
    // this workstation was not listening is handed on with the next read.
    if (!m_readerOpened) {
        m_lastSeen = qMax<qint64>(0, m_sharedReader->lastId());
        m_readerOpened = true;
    }
    return true;
}

void EventJournal::onNotification(const QString &name, const QVariant &payload)
{
    if (name != QLatin1String(PgEventStore::kChannel))
        return;
    const QString text = payload.toString();
    if (text == u"new") {
        fetchNew();
    } else if (text.startsWith(QLatin1String("ack "))) {
        QList<qint64> ids;
        for (const QString &number : text.mid(4).split(u',', Qt::SkipEmptyParts))
            ids.append(number.toLongLong());
        emit acknowledged(ids);
    } else if (text == u"ack") {
        emit changedElsewhere();
    }
}

void EventJournal::fetchNew()
{
    for (;;) {
        const QList<Event> events = m_sharedReader->after(m_lastSeen);
        if (events.isEmpty())
            return;
        m_lastSeen = events.constLast().id;
        emit stored(events);
    }
}

void EventJournal::tick()
{
    if (!m_where.shared || !m_writer)
        return;
    QMetaObject::invokeMethod(m_writer, [writer = m_writer] { writer->tick(); });
    // The panel's own connection, when a read failed while the database is there for the writer.
    if (m_online && m_sharedReader->suspect() && !m_sharedReader->check() && openSharedReader()) {
        fetchNew();
        emit changedElsewhere();
    }
}

void EventJournal::compareStates(const QList<Event> &states)
{
    if (!m_where.shared || !m_writer || states.isEmpty())
        return;
    QMetaObject::invokeMethod(m_writer, [writer = m_writer, states] { writer->compareStates(states); });
}

void EventJournal::onSharedState(bool online, bool recorder, const QString &why)
{
    m_online = online;
    m_recorder = recorder;
    if (!online) {
        m_sharedReader->close();
    } else if (!m_sharedReader->isOpen() && openSharedReader()) {
        // Back after a loss: what came meanwhile, and the acknowledgements nobody told us of.
        fetchNew();
        emit changedElsewhere();
    }
    emit sharedStateChanged(online, recorder, why);
}

} // namespace ksbcc
