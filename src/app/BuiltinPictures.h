#pragma once

#include <QPixmap>

namespace ksbcc {

// Pictures used when the program folder has no splash/splash.bmp or splash/toplogo.bmp.
QPixmap builtinSplashPicture();
QPixmap builtinLogoPicture();

// The file's picture when it exists and loads, otherwise the fallback.
QPixmap pictureOrFallback(const QString &path, const QPixmap &fallback);

} // namespace ksbcc
