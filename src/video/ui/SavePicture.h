#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

namespace ksbcc {

// "Save picture...": asks for a file (PNG or JPEG, named after the camera and the time), then
// writes the picture atomically; a failed write is shown with its reason. data and shown are
// taken when the operator asks, so a picture arriving meanwhile does not change what is saved.
// Returns the path written, "" when cancelled or failed.
QString savePictureWithDialog(QWidget *parent, const QString &cameraName, const QByteArray &data, const QImage &shown);

// The folder the file dialog starts in: the last one used, else the pictures folder.
QString snapshotFolder();

} // namespace ksbcc
