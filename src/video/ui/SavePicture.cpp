/*
 * Saves a camera picture through a save dialog offering JPEG and PNG filters and starting in the
 * folder last used. The function owns the optional pending reply from the moment it is called, and
 * the reply is released on every return. The picture bytes and image are copied before the dialog
 * opens. Once a path is accepted, the format comes from the name's suffix or else from the chosen
 * filter. The camera's bytes are used if present; otherwise the function waits a bounded time for
 * the reply's body. writeSnapshot writes the file, and the function returns the saved path, or an
 * empty string on cancel or failure.
 */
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
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace ksbcc {

namespace {
// The longest wait for the camera's original picture, 3000 ms.
constexpr int originalWaitMs = 3000;

struct ReplyDeleter
{
    void operator()(HttpReply *reply) const
    {
        // deleteLater defers the deletion to the event loop instead of deleting during the
        // caller's work.
        if (reply)
            reply->deleteLater();
    }
};

// The camera's own picture, if its answer comes in time.
QByteArray originalPicture(HttpReply *reply)
{
    if (!reply)
        return {};
    // A reply that is already finished is read without waiting.
    if (!reply->isFinished()) {
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        QObject::connect(reply, &HttpReply::finished, &wait, &QEventLoop::quit);
        limit.start(originalWaitMs);
        // The loop ends on either the reply's finished signal or the timeout; user input is held
        // back meanwhile.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // A timeout or a failed response gives empty bytes.
    return reply->isFinished() && reply->response().isOk() ? reply->response().body : QByteArray();
}

QString &lastFolder()
{
    // Shared by all calls in the process; it stays empty until the first successful choice of a
    // path.
    static QString folder;
    return folder;
}
} // namespace

QString snapshotFolder()
{
    // The remembered folder is used only while it still exists; otherwise the pictures location,
    // and failing that the home folder.
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return lastFolder();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString savePictureWithDialog(QWidget *parent, const QString &cameraName, const QByteArray &data, const QImage &shown,
                              HttpReply *original)
{
    // Takes the reply at once, so even the early returns below release it.
    const std::unique_ptr<HttpReply, ReplyDeleter> pending(original);
    // Copies, taken now: the caller's picture goes on changing while the dialog is open, and its
    // owner may even be gone when it closes.
    const QByteArray cameraBytes = data;
    const QImage picture = shown;
    // With neither bytes nor an image there is nothing to save, and no dialog opens.
    if (cameraBytes.isEmpty() && picture.isNull())
        return {};
    const QString title = Translate(QStringLiteral("Save picture"));
    const QString jpegFilter = Translate(QStringLiteral("JPEG picture (*.jpg *.jpeg)"));
    const QString pngFilter = Translate(QStringLiteral("PNG picture (*.png)"));
    // The proposed name always carries the JPEG suffix, matching the preselected filter.
    const QString name = snapshotFileName(cameraName, QDateTime::currentDateTime(), SnapshotFormat::Jpeg);

    // On the heap: a window that closes while the dialog runs takes the dialog along rather than
    // deleting an object of this stack frame.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, QDir(snapshotFolder()).filePath(name));
    const auto dropDialog = qScopeGuard([&dialog] { delete dialog; });
    dialog->setObjectName(QStringLiteral("SavePictureDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({jpegFilter, pngFilter});
    dialog->selectNameFilter(jpegFilter);
    dialog->setDefaultSuffix(QStringLiteral("jpg"));
    // The raw pointer in the lambda cannot outlive the dialog, because the connection dies with
    // it; picking a filter switches the default suffix.
    QFileDialog *filters = dialog;
    QObject::connect(filters, &QFileDialog::filterSelected, filters, [filters, pngFilter](const QString &filter) {
        filters->setDefaultSuffix(filter == pngFilter ? QStringLiteral("png") : QStringLiteral("jpg"));
    });
    // If the parent is gone by the time of the warning, the message box opens without a parent.
    QPointer<QWidget> owner(parent);
    // Checked in order: the dialog's result, then whether the dialog still exists, then whether a
    // file was selected.
    if (dialog->exec() != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        return {};

    QString path = dialog->selectedFiles().constFirst();
    std::optional<SnapshotFormat> format = snapshotFormatForPath(path);
    if (!format) {
        // A name without a picture suffix gets the one of the chosen filter.
        format = dialog->selectedNameFilter() == pngFilter ? SnapshotFormat::Png : SnapshotFormat::Jpeg;
        // A name such as "door" saved with the PNG filter gets the PNG suffix appended.
        path += QLatin1Char('.') + snapshotSuffix(*format);
    }
    // The folder is remembered even if the write below fails.
    lastFolder() = QFileInfo(path).absolutePath();
    QByteArray bytes = cameraBytes;
    if (bytes.isEmpty())
        bytes = originalPicture(pending.get());
    const QString error = writeSnapshot(path, bytes, picture, *format);
    if (!error.isEmpty()) {
        QMessageBox::warning(owner, title,
                             Translate(QStringLiteral("The picture could not be saved to %1:\n%2"))
                                 .arg(QDir::toNativeSeparators(path), error));
        // A failed write returns an empty path after the warning.
        return {};
    }
    return path;
}

} // namespace ksbcc
