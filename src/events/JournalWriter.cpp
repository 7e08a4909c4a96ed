/*
 * Opens the workstation's SQLite journal for writing and passes writes and acknowledgements to it
 * on the thread the writer lives on. open() must succeed first: until then, or after a failed
 * open, m_store is null, so write() reports failure through written() and acknowledge() does
 * nothing.
 */
#include "events/JournalWriter.h"

#include "events/SqliteEventStore.h"
#include "support/Logging.h"

namespace ksbcc {

JournalWriter::JournalWriter(const QString &path)
    : m_path(path)
{
}

JournalWriter::~JournalWriter() = default;

bool JournalWriter::open(int retentionDays, QString *error)
{
    m_store = std::make_unique<SqliteEventStore>(m_path, SqliteEventStore::Mode::ReadWrite);
    if (!m_store->open()) {
        *error = m_store->lastError();
        m_store.reset();
        return false;
    }
    // Zero or a negative count keeps every event; with 30, events older than the current UTC time
    // minus 30 days are removed.
    if (retentionDays > 0) {
        const int removed = m_store->removeBefore(QDateTime::currentDateTimeUtc().addDays(-retentionDays));
        if (removed > 0)
            qCInfo(lcFiles) << "journal: removed" << removed << "events older than" << retentionDays << "days";
    }
    return true;
}

void JournalWriter::write(QList<Event> events)
{
    const bool ok = m_store && m_store->append(events);
    emit written(events, ok, m_store ? m_store->lastError() : QString());
}

void JournalWriter::acknowledge(const QList<qint64> &ids, const QString &by, const QDateTime &at)
{
    if (m_store && !m_store->acknowledgeAs(ids, by, at))
        qCWarning(lcFiles).noquote() << "journal:" << m_store->lastError();
}

} // namespace ksbcc
