#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

namespace ksbcc {

class HttpReply;

// "Save picture...": asks for a file (PNG or JPEG, named after the camera and the time), then
// writes the picture atomically; a failed write is shown with its reason. data (the camera's
// bytes) and shown are taken when the operator asks, so a picture arriving meanwhile does not
// change what is saved. Without data, original (owned from here on) is a request for the
// camera's picture sent when the operator asked; its answer is used when it comes within a
// few seconds, else the picture shown. Returns the path written, "" when cancelled or failed.
QString savePictureWithDialog(QWidget *parent, const QString &cameraName, const QByteArray &data, const QImage &shown,
                              HttpReply *original = nullptr);

// The folder the file dialog starts in: the last one used, else the pictures folder.
QString snapshotFolder();

} // namespace ksbcc
