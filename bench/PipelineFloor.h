#pragma once

// The least any program must do to show a picture from a server: fetch it over one kept-alive
// loopback connection with one reused libcurl handle, decode it with TurboJPEG at the cell's
// scale into a reused image, and draw it once into a cell-sized image. The benchmarks compare the
// program's CPU time per picture with this pipeline's, measured in the same run.
#include "CpuUsage.h"
#include "video/JpegDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <curl/curl.h>

namespace bench {

class PipelineFloor
{
public:
    // urls: pictures of one server (one connection); decodeSize: the scale the program decodes at.
    PipelineFloor(QStringList urls, QSize decodeSize, QSize cellSize)
        : m_urls(std::move(urls))
        , m_decodeSize(decodeSize)
        , m_cell(cellSize, QImage::Format_RGB32)
        , m_curl(curl_easy_init())
    {
        m_cell.fill(Qt::black);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &PipelineFloor::write);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_body);
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    }
    ~PipelineFloor() { curl_easy_cleanup(m_curl); }
    PipelineFloor(const PipelineFloor &) = delete;
    PipelineFloor &operator=(const PipelineFloor &) = delete;

    // One picture, its CPU time added to cpu (all of it runs on the calling thread).
    bool step()
    {
        const double before = threadCpuSeconds();
        const bool ok = showNext();
        cpu += threadCpuSeconds() - before;
        ++count;
        return ok;
    }
    double perPictureMs() const { return count ? cpu * 1000 / count : 0; }
    void reset()
    {
        cpu = 0;
        count = 0;
    }

    double cpu = 0;
    qint64 count = 0;

private:
    bool showNext()
    {
        m_body.clear();
        const QByteArray url = m_urls[count % m_urls.size()].toLatin1();
        curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
        if (curl_easy_perform(m_curl) != CURLE_OK)
            return false;
        QImage picture = ksbcc::decodeJpegAt(m_body, m_decodeSize);
        if (picture.isNull())
            return false;
        {
            // Fitted and centred as a cell draws it; scaled smoothly only when the sizes differ.
            const QSize fitted = picture.size().scaled(m_cell.size(), Qt::KeepAspectRatio);
            const QRect target(QPoint((m_cell.width() - fitted.width()) / 2, (m_cell.height() - fitted.height()) / 2),
                               fitted);
            QPainter painter(&m_cell);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, fitted != picture.size());
            painter.drawImage(target, picture);
        }
        ksbcc::recycleDecodedPicture(std::move(picture));
        return true;
    }

    static size_t write(char *data, size_t size, size_t count, void *body)
    {
        static_cast<QByteArray *>(body)->append(data, qsizetype(size * count));
        return size * count;
    }

    QStringList m_urls;
    QSize m_decodeSize;
    QImage m_cell;
    QByteArray m_body;
    CURL *m_curl;
};

} // namespace bench
