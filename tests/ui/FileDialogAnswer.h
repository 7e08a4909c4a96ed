#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

// Chooses `path` in an open file dialog the way the operator does: its folder, the name typed
// into the name field, then the dialog's OK. (selectFile() leaves the name field alone when it
// has the focus, so a test using it loses a race against the dialog taking the focus.)
inline void chooseInFileDialog(QFileDialog *dialog, const QString &path)
{
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(info.fileName());
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own checks run, as for its button
}
