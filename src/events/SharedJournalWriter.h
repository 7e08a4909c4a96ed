#pragma once

#include "events/JournalLocation.h"
#include "events/JournalWriter.h"

#include <QDateTime>

#include <memory>

namespace ksbcc {

class PgEventStore;

// The writing side of a journal shared on PostgreSQL. Commands and pictures of this workstation
// go to the database at once; the fleet's changes only while this workstation is the recorder.
// Until then they wait here, one per thing that changed, and go when it takes over: the database
// takes only those it has not seen. While the database cannot be reached, events are kept in
// the local SQLite journal marked unsent, and sent in order once it is back; an event's own id
// keeps it from being stored twice.
class SharedJournalWriter : public JournalWriter
{
    Q_OBJECT
public:
    SharedJournalWriter(const QString &localPath, const JournalLocation &where);
    ~SharedJournalWriter() override;

    // False only when the database was made by a newer program; an unreachable one is retried.
    bool open(int retentionDays, QString *error) override;
    void write(QList<ksbcc::Event> events) override;
    void acknowledge(const QList<qint64> &ids, const QString &by, const QDateTime &at) override;
    void tick() override;
    void compareStates(const QList<ksbcc::Event> &states) override;
    bool online() const;

signals:
    void stateChanged(bool online, bool recorder, const QString &why);

private:
    void keep(QList<Event> events);
    bool sendKept();
    void hold(const QList<Event> &changes);
    bool sendAcknowledgements();
    void report();

    struct Acknowledgement {
        QList<qint64> ids;
        QString by;
        QDateTime at;
    };

    JournalLocation m_where;
    int m_retentionDays = 0;
    std::unique_ptr<PgEventStore> m_shared;
    QList<Event> m_held;           // changes seen while another workstation records
    QList<Event> m_keptInMemory;   // unsent, when the local file cannot take them either
    bool m_hasKept = false;
    QList<Acknowledgement> m_acknowledgements; // not sent yet
    bool m_reportedOnline = false;
    bool m_reportedRecorder = false;
    bool m_reported = false;
};

} // namespace ksbcc
