/*
 * Finds the stream base of each non-empty viewer cell, looking up dynamic accounts first and then
 * asking the server for the camera, and hands the results on strictly in cell order. Answers
 * arrive in any order into m_bases; handOn emits cellReady only up to the first cell still
 * unanswered, and emits finished once. Every outstanding reply is listed in m_replies, so abort,
 * which the destructor also runs, can drop them.
 */
#include "session/ViewerCellResolver.h"

#include "protocol/DynamicAddress.h"
#include "protocol/HttpClient.h"
#include "servers/StreamHosts.h"
#include "protocol/ServerRequests.h"
#include "support/Translate.h"

#include <QPointer>

namespace ksbcc {

ViewerCellResolver::ViewerCellResolver(HttpClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
}

ViewerCellResolver::~ViewerCellResolver()
{
    abort();
}

HttpReply *ViewerCellResolver::send(const HttpRequest &request)
{
    HttpReply *reply = m_client.get(request);
    m_replies.append(reply);
    return reply;
}

void ViewerCellResolver::start(const QList<ViewerCell> &cells)
{
    m_cells = cells;
    // Each slot starts unset, meaning no answer yet; an empty string once set means the cell was
    // answered without a base.
    m_bases = QList<std::optional<QString>>(cells.size());
    for (int i = 0; i < cells.size(); ++i) {
        if (!cells.at(i).isEmpty())
            ++m_total;
    }
    QList<int> direct;
    for (int i = 0; i < cells.size(); ++i) {
        const ViewerCell &cell = cells.at(i);
        if (cell.isEmpty())
            continue;
        if (!isDynamicAccount(cell.address)) {
            direct.append(i);
            continue;
        }
        const QString account = dynamicAccount(cell.address);
        QList<int> &waiting = m_waitingForLookup[account];
        waiting.append(i);
        // Later cells of the same account wait in the list and are asked when the first look-up
        // returns.
        if (waiting.size() > 1)
            continue; // one look-up serves every cell of the account
        // The look-up keeps the client's default time-outs, as every look-up does.
        HttpReply *reply = send(lookupRequest(cell.address, 0));
        connect(reply, &HttpReply::finished, this, [this, reply, account] {
            const QString looked = lookupResult(reply->response());
            m_replies.removeOne(reply);
            reply->deleteLater();
            lookedUp(account, looked);
        });
    }
    for (int i : std::as_const(direct))
        askCamera(i, m_cells.at(i).address);
    // With no non-empty cells nothing will answer, so finished is emitted at once.
    if (m_total == 0)
        handOn();
}

void ViewerCellResolver::lookedUp(const QString &account, const QString &looked)
{
    const QList<int> cells = m_waitingForLookup.take(account);
    for (int i : cells) {
        if (looked.isEmpty())
            answered(i, QString()); // no address: no server to ask
        else
            askCamera(i, resolveWith(m_cells.at(i).address, looked));
        // Answering emits signals whose receivers may abort, so the loop stops then.
        if (m_aborted)
            return;
    }
}

void ViewerCellResolver::askCamera(int index, const QString &server)
{
    const ViewerCell &cell = m_cells.at(index);
    HttpReply *reply = send(liveCameraRequest(server, cell.device, cell.user, cell.password, kLiveCameraTimeoutMs));
    connect(reply, &HttpReply::finished, this, [this, reply, index, server] {
        const HttpResponse &response = reply->response();
        QString base = response.isOk() ? response.text() : QString();
        // The cell's credentials go to that base: only to the server's own origin.
        const QString refusal = base.isEmpty() ? QString() : foreignStreamReason(base, originOf(server), false);
        // A refused base is recorded, and the cell is answered with no base.
        if (!refusal.isEmpty()) {
            m_refusals.insert(index, refusal);
            base.clear();
        }
        m_replies.removeOne(reply);
        reply->deleteLater();
        answered(index, base);
    });
}

void ViewerCellResolver::answered(int index, const QString &base)
{
    if (m_aborted)
        return;
    m_bases[index] = base;
    ++m_done;
    QPointer<ViewerCellResolver> self(this);
    emit progress(m_done, m_total);
    // The progress receiver may delete or abort the resolver; the guard stops handOn in that case.
    if (self && !m_aborted)
        handOn();
}

void ViewerCellResolver::handOn()
{
    QPointer<ViewerCellResolver> self(this);
    while (m_next < m_cells.size()) {
        const int i = m_next;
        if (m_cells.at(i).isEmpty()) {
            ++m_next;
            continue;
        }
        // Example: with cells 0 to 2, an answer for 2 is held until 0 and 1 are answered. Cell 0
        // then goes out alone, and the answer for 1 releases 1 and 2 together.
        if (!m_bases.at(i))
            return;
        ++m_next;
        emit cellReady(i, *m_bases.at(i));
        if (!self || m_aborted)
            return;
    }
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
}

void ViewerCellResolver::abort()
{
    m_aborted = true;
    const QList<HttpReply *> replies = std::exchange(m_replies, {});
    for (HttpReply *reply : replies)
        delete reply; // a reply deleted while running emits nothing
}

QString viewerLoadingText(int done, int total)
{
    return Translate(QStringLiteral("Loading %1/%2...")).arg(done).arg(total);
}

} // namespace ksbcc
