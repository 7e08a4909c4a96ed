#pragma once

#include <QString>

class QCoreApplication;

namespace ksbcc {

// Hint for the captions of the main and server tool bar buttons.
constexpr int kToolbarHint = 20;

// Every fixed text shown to the operator passes through here. A text without a translation
// comes back unchanged.
QString Translate(const QString &text, int hint = 0);

// Installs the catalogue for KSBCC_LANG, or the system locale when that is not set. Returns
// false when no catalogue matches (texts then stay English).
bool installTranslations(QCoreApplication &app);

} // namespace ksbcc
