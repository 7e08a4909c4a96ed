#include "video/ui/SavePicture.h"

#include "protocol/HttpReply.h"
#include "support/Translate.h"
#include "video/Snapshot.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace ksbcc {

namespace {
constexpr int originalWaitMs = 3000;

struct ReplyDeleter
{
    void operator()(HttpReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

// The camera's own picture, if its answer comes in time.
QByteArray originalPicture(HttpReply *reply)
{
    if (!reply)
        return {};
    if (!reply->isFinished()) {
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        QObject::connect(reply, &HttpReply::finished, &wait, &QEventLoop::quit);
        limit.start(originalWaitMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return reply->isFinished() && reply->response().isOk() ? reply->response().body : QByteArray();
}

QString &lastFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString snapshotFolder()
{
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString savePictureWithDialog(QWidget *parent, const QString &cameraName, const QByteArray &data, const QImage &shown,
                              HttpReply *original)
{
    const std::unique_ptr<HttpReply, ReplyDeleter> pending(original);
    if (data.isEmpty() && shown.isNull())
        return {};
    const QString title = Translate(QStringLiteral("Save picture"));
    const QString jpegFilter = Translate(QStringLiteral("JPEG picture (*.jpg *.jpeg)"));
    const QString pngFilter = Translate(QStringLiteral("PNG picture (*.png)"));
    const QString name = snapshotFileName(cameraName, QDateTime::currentDateTime(), SnapshotFormat::Jpeg);

    QFileDialog dialog(parent, title, QDir(snapshotFolder()).filePath(name));
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({jpegFilter, pngFilter});
    dialog.selectNameFilter(jpegFilter);
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, pngFilter](const QString &filter) {
        dialog.setDefaultSuffix(filter == pngFilter ? QStringLiteral("png") : QStringLiteral("jpg"));
    });
    QPointer<QWidget> owner(parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};

    QString path = dialog.selectedFiles().constFirst();
    std::optional<SnapshotFormat> format = snapshotFormatForPath(path);
    if (!format) {
        // A name without a picture suffix gets the one of the chosen filter.
        format = dialog.selectedNameFilter() == pngFilter ? SnapshotFormat::Png : SnapshotFormat::Jpeg;
        path += QLatin1Char('.') + snapshotSuffix(*format);
    }
    lastFolder() = QFileInfo(path).absolutePath();
    QByteArray bytes = data;
    if (bytes.isEmpty())
        bytes = originalPicture(pending.get());
    const QString error = writeSnapshot(path, bytes, shown, *format);
    if (!error.isEmpty()) {
        QMessageBox::warning(owner, title,
                             Translate(QStringLiteral("The picture could not be saved to %1:\n%2"))
                                 .arg(QDir::toNativeSeparators(path), error));
        return {};
    }
    return path;
}

} // namespace ksbcc
