#include "video/FrameFetcher.h"

#include "protocol/HttpClient.h"
#include "support/Logging.h"
#include "video/DecodeBudget.h"
#include "video/PictureDecoder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <utility>

#include <time.h>

namespace ksbcc {

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<qint64> inPlaceCount{0};
std::atomic<qint64> onPoolCount{0};

// The calling thread's own CPU time: a decode is charged what it ran, not the time the thread
// was preempted on a loaded machine.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Shared by every fetcher of the thread (all of them live on the GUI thread).
DecodeBudget &inPlaceBudget()
{
    thread_local DecodeBudget budget;
    return budget;
}

// A small picture decoded where it arrived, while the thread's budget allows; nullopt when it
// belongs on a worker thread.
std::optional<QImage> decodeInPlace(const QByteArray &data, QSize target)
{
    DecodeBudget &budget = inPlaceBudget();
    if (!budget.allows(steadyNs()))
        return std::nullopt;
    const qint64 start = threadCpuNs();
    std::optional<QImage> picture = decodeSmallPictureScaled(data, target);
    budget.spend(threadCpuNs() - start);
    return picture;
}

} // namespace

FrameFetcher::FrameFetcher(HttpClient *http, QObject *parent)
    : QObject(parent)
    , m_http(http)
{
    connect(&m_decoder, &QFutureWatcher<void>::finished, this, &FrameFetcher::decodeFinished);
}

FrameFetcher::~FrameFetcher()
{
    cancel();
    // A decode still running holds only its own copy of the bytes; wait so that it cannot
    // outlive the watcher.
    m_decoder.waitForFinished();
}

void FrameFetcher::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    cancel();
    m_address = address;
    m_lastBytes = 0;
    m_lastData.clear();
}

bool FrameFetcher::request()
{
    if (m_address.isEmpty() || busy() || !m_http)
        return false;
    HttpRequest request;
    request.url = m_address;
    request.timeoutMs = pictureTimeoutMs;
    request.maxBytes = kPictureReplyLimit;
    HttpReply *reply = m_http->get(request);
    if (!reply)
        return false;
    m_reply = reply;
    const quint64 generation = m_generation;
    connect(reply, &HttpReply::finished, this, [this, reply, generation] { replyFinished(reply, generation); });
    return true;
}

void FrameFetcher::replyFinished(HttpReply *reply, quint64 generation)
{
    const bool current = generation == m_generation && reply == m_reply;
    const HttpResponse response = current ? reply->response() : HttpResponse();
    // Deleted at once rather than later: one event less per picture (the layer allows it).
    delete reply;
    if (!current)
        return;
    m_reply = nullptr;
    if (!response.isOk() || response.body.isEmpty()) {
        m_lastBytes = 0;
        qCDebug(lcVideo).noquote() << "no picture from" << redactedUrl(m_address) << '-' << response.status << response.errorText;
        emit pictureFailed(response.errorText.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : response.errorText);
        return;
    }
    m_decodeBytes = response.body.size();
    if (const std::optional<QImage> picture = decodeInPlace(response.body, m_target)) {
        inPlaceCount.fetch_add(1, std::memory_order_relaxed);
        show(*picture, response.body);
        return;
    }
    onPoolCount.fetch_add(1, std::memory_order_relaxed);
    m_decoding = true;
    m_decodeGeneration = generation;
    m_decodeData = response.body;
    m_decoded = std::make_shared<QImage>();
    m_decoder.setFuture(QtConcurrent::run([into = m_decoded, data = response.body, target = m_target] {
        *into = decodePictureScaled(data, target);
    }));
}

void FrameFetcher::decodeFinished()
{
    m_decoding = false;
    const QByteArray data = std::exchange(m_decodeData, QByteArray());
    const QImage picture = std::exchange(*m_decoded, QImage());
    if (m_decodeGeneration != m_generation) {
        emit pictureDropped();
        return;
    }
    show(picture, data);
}

void FrameFetcher::show(const QImage &picture, const QByteArray &data)
{
    if (picture.isNull()) {
        m_lastBytes = 0;
        emit pictureFailed(QStringLiteral("not a picture"));
        return;
    }
    m_lastBytes = m_decodeBytes;
    if (m_keepData)
        m_lastData = data;
    emit pictureReady(picture, m_decodeBytes);
}

void FrameFetcher::setKeepPictureData(bool keep)
{
    m_keepData = keep;
    if (!keep)
        m_lastData.clear();
}

HttpReply *FrameFetcher::requestOriginal() const
{
    if (m_address.isEmpty() || !m_http)
        return nullptr;
    HttpRequest request;
    request.url = m_address;
    request.timeoutMs = pictureTimeoutMs;
    request.maxBytes = kPictureReplyLimit;
    return m_http->get(request);
}

qint64 FrameFetcher::decodedInPlace()
{
    return inPlaceCount.load(std::memory_order_relaxed);
}

qint64 FrameFetcher::decodedOnPool()
{
    return onPoolCount.load(std::memory_order_relaxed);
}

bool FrameFetcher::retry()
{
    cancel();
    return request();
}

void FrameFetcher::cancel()
{
    ++m_generation;
    if (HttpReply *reply = m_reply) {
        m_reply = nullptr;
        delete reply; // ends the request without a finished()
    }
}

void FrameFetcher::abort()
{
    cancel();
    m_address.clear();
    m_lastBytes = 0;
    m_lastData.clear();
}

} // namespace ksbcc
