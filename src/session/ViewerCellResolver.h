#pragma once

#include "protocol/HttpTypes.h"
#include "session/ViewerFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace ksbcc {

class HttpClient;
class HttpReply;

// Asks for the stream base address of every cell of a version-2 viewer file at once: the
// dynamic-address look-up where the address is an account (one per account), then the
// live-camera request (10 s per phase). One silent server then costs one time-out, not one per
// cell after it. Results are handed on in cell order, as a one-cell-after-another load gives
// them, so a load stopped half-way leaves the same cells filled.
class ViewerCellResolver : public QObject
{
    Q_OBJECT
public:
    explicit ViewerCellResolver(HttpClient &client, QObject *parent = nullptr);
    ~ViewerCellResolver() override;

    static constexpr int kLiveCameraTimeoutMs = 10000;

    // Sends every request; empty cells need none. finished() follows even with nothing to ask.
    void start(const QList<ViewerCell> &cells);
    // Ends every request still out; no further signal.
    void abort();

    int total() const { return m_total; }   // cells that need an answer
    int done() const { return m_done; }     // of those, answered (in any order)
    bool isFinished() const { return m_finished; }
    // Why a cell's base was refused (it names another host than the server that gave it); "" else.
    QString refusal(int index) const { return m_refusals.value(index); }

signals:
    // done of total cells have their answer.
    void progress(int done, int total);
    // Cell index's base address ("" when its server did not answer), in ascending index order.
    void cellReady(int index, const QString &base);
    void finished();

private:
    void lookedUp(const QString &account, const QString &address);
    void askCamera(int index, const QString &server);
    void answered(int index, const QString &base);
    void handOn();
    HttpReply *send(const HttpRequest &request);

    HttpClient &m_client;
    QList<ViewerCell> m_cells;
    QList<std::optional<QString>> m_bases;
    QHash<QString, QList<int>> m_waitingForLookup; // account -> cells
    QHash<int, QString> m_refusals;
    QList<HttpReply *> m_replies;
    int m_next = 0;
    int m_total = 0;
    int m_done = 0;
    bool m_aborted = false;
    bool m_finished = false;
};

// "Loading 12/36...", translated: a viewer file's progress while its cells are asked for.
QString viewerLoadingText(int done, int total);

} // namespace ksbcc
