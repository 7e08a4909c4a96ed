/*
 * Header look-ups on a recorded request and the wire form of a simulated reply. Header names
 * compare ignoring case. encode writes the status line, the listed headers in order, a
 * Content-Length from the body size, the blank line and the body.
 */
#include "HttpExchange.h"

namespace fleetsim {

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    // An empty result does not tell a missing header from an empty value; hasHeader does.
    return {};
}

SimReply SimReply::text(int status, const QByteArray &body)
{
    SimReply reply;
    reply.status = status;
    reply.body = body;
    reply.addHeader("Content-Type", "text/plain");
    return reply;
}

static QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any other status gets this generic phrase unless the reply sets its own reason.
    default: return "Status";
    }
}

QByteArray SimReply::encode() const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' '
        + (reason.isEmpty() ? reasonFor(status) : reason) + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    // Always appended after the listed headers, whatever they contain.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    out += body;
    return out;
}

} // namespace fleetsim
