/*
 * Turns the camera's last received bytes, or the picture on screen, into a snapshot file. The file
 * name comes from the camera name and a time, and the format from the path's suffix. writeSnapshot
 * gets the bytes from snapshotBytes and writes them atomically for the owner only. snapshotBytes
 * relies on decodePictureScaled with empty bounds for a full-size decode.
 */
#include "video/Snapshot.h"

#include "support/PrivateFiles.h"
#include "support/Translate.h"
#include "video/PictureDecoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

namespace ksbcc {

namespace {
constexpr int maxNameLength = 100;
constexpr int jpegQuality = 92;

bool isJpeg(const QByteArray &data)
{
    // Checks only the start-of-image marker and the byte that opens the next marker. Nothing past
    // that is checked here, which is why snapshotBytes also decodes the data.
    return data.size() > 3 && quint8(data[0]) == 0xFF && quint8(data[1]) == 0xD8 && quint8(data[2]) == 0xFF;
}

QByteArray encode(const QImage &image, SnapshotFormat format)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == SnapshotFormat::Png ? "png" : "jpeg");
    if (format == SnapshotFormat::Jpeg)
        writer.setQuality(jpegQuality);
    // JPEG has no alpha channel; flatten instead of letting the writer guess.
    const QImage source = format == SnapshotFormat::Jpeg && image.hasAlphaChannel()
                              ? image.convertToFormat(QImage::Format_RGB32)
                              : image;
    // A failed write gives an empty array, which writeSnapshot reports as no picture to save.
    return writer.write(source) ? out : QByteArray();
}
} // namespace

QString safeFileNamePart(const QString &text)
{
    // These are the characters Windows forbids in file names; "/" is also the folder separator
    // elsewhere.
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Other_Format covers invisible characters such as bidirectional controls, which could
        // make a name display differently from what it holds.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || unsafe.contains(c) || c.category() == QChar::Other_Format)
            out += QLatin1Char('_');
        else
            out += c;
    }
    auto trimmable = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    qsizetype from = 0;
    qsizetype to = out.size();
    while (from < to && trimmable(out.at(from)))
        ++from;
    while (to > from && trimmable(out.at(to - 1)))
        --to;
    // Trimming happens before the cut to maxNameLength. For example, "  ..Gate.. " becomes "Gate".
    out = out.mid(from, qMin<qsizetype>(to - from, maxNameLength));
    // A cut may leave half a surrogate pair or trailing blanks.
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    while (!out.isEmpty() && trimmable(out.back()))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("camera") : out;
}

QString snapshotSuffix(SnapshotFormat format)
{
    return format == SnapshotFormat::Png ? QStringLiteral("png") : QStringLiteral("jpg");
}

QString snapshotFileName(const QString &cameraName, const QDateTime &when, SnapshotFormat format)
{
    // The time uses dashes rather than colons, because ":" is in the unsafe set: name, blank,
    // yyyy-MM-dd HH-mm-ss, dot, suffix.
    return safeFileNamePart(cameraName) + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))
           + QLatin1Char('.') + snapshotSuffix(format);
}

std::optional<SnapshotFormat> snapshotFormatForPath(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot followed later by "/" belongs to a folder, not the file. So "/home/a.b/shot" has no
    // suffix. Only "/" is checked as a separator.
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return std::nullopt;
    const QString suffix = path.mid(dot + 1).toLower();
    if (suffix == QLatin1String("png"))
        return SnapshotFormat::Png;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return SnapshotFormat::Jpeg;
    return std::nullopt;
}

QByteArray snapshotBytes(const QByteArray &received, const QImage &shown, SnapshotFormat format)
{
    // The received bytes are kept unchanged only when they start like a JPEG and also decode,
    // which shows they really are a picture.
    if (format == SnapshotFormat::Jpeg && isJpeg(received) && !decodePictureScaled(received, QSize()).isNull())
        return received;
    const QImage full = decodePictureScaled(received, QSize());
    // Received bytes that are missing or do not decode fall back to the shown picture, which may
    // be smaller than the camera's. When that is null too, encode returns empty.
    return encode(full.isNull() ? shown : full, format);
}

QString writeSnapshot(const QString &path, const QByteArray &received, const QImage &shown, SnapshotFormat format)
{
    const QByteArray bytes = snapshotBytes(received, shown, format);
    if (bytes.isEmpty())
        return Translate(QStringLiteral("There is no picture to save."));
    // A picture from a surveillance camera is for the operator's eyes only, like the rest; a
    // share that takes no modes still gets the picture (and the operator a word about it).
    QSaveFile file(path);
    // QSaveFile writes elsewhere and replaces path only on commit, so any failure leaves an
    // earlier file at path as it was.
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The result of setPermissions is not checked, so a file system that takes no modes still gets
    // the file. makeOwnerOnly then works on the committed path.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    makeOwnerOnly(path);
    return {};
}

} // namespace ksbcc
