#pragma once

#include "events/Event.h"

#include <QObject>

#include <memory>

namespace ksbcc {

class SqliteEventStore;

// The journal's writing side, living on the journal's own thread with its own connection.
class JournalWriter : public QObject
{
    Q_OBJECT
public:
    explicit JournalWriter(const QString &path);
    ~JournalWriter() override;

    // Called on the writer's thread.
    bool open(int retentionDays, QString *error);
    void write(QList<ksbcc::Event> events);
    void acknowledge(const QList<qint64> &ids);

signals:
    void written(const QList<ksbcc::Event> &events, bool ok, const QString &error);

private:
    QString m_path;
    std::unique_ptr<SqliteEventStore> m_store;
};

} // namespace ksbcc
