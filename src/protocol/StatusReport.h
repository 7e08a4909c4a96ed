#pragma once

#include <QString>

namespace ksbcc {

// How much of the report body is kept in `collectedText`.
enum ParseMode : int {
    ParseCameras = 1, // the text after every "CAM:" (the server editor's connection test)
    ParseAll = 3,     // every line up to and with the first empty one (the tree refresh)
};

// The parsed status reply of one server.
struct StatusReport {
    QString collectedText;
    QString serverHeader;
    qint32 status = 404;
    QString lookedUpAddress;
    bool lookedUp = false;
    QString host;
    QString port;
    QString latitude;
    QString longitude;
    QString altitude;
    QString allHeaders;
    bool exitAllowed = false;
    QString version;
    QString model;
    bool markerPresent = false;
    QString systemName;
    QString date;
    QString availableMemory;
    QString memory;
    QString systemResources;
    QString processor;
    QString processorSpeed;
    qint16 power = 0;
    bool administrator = false;
    QString directFileCommand;
    bool armed = false;
};

// Fills the reply's part of `report`: status and header block always; for status 200 the named
// headers and the body by `mode`. The look-up fields are left as they are.
void parseStatusReply(StatusReport &report, int status, const QString &headerBlock,
                      const QString &body, int mode);

// One header's value from a block of "Name: value" CR LF lines; "" when missing.
QString headerValue(const QString &headerBlock, const QString &name);

// The number a text starts with ("" and non-numbers give 0): versions and "UPS:" values.
double numberAtStart(const QString &text);

// "UPS:" values: the leading number, rounded half to even; false when there is none in range.
bool parsePower(const QString &text, qint16 *power);

} // namespace ksbcc
