#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QLocale;

namespace ksbcc {

// Hint for the captions of the main and server tool bar buttons.
constexpr int kToolbarHint = 20;

// Every fixed text shown to the operator passes through here. A text without a translation
// comes back unchanged. With the toolbar hint the catalogue's short form (disambiguation
// "toolbar") is preferred where it has one.
QString Translate(const QString &text, int hint = 0);

// Installs the catalogue for KSBCC_LANG, or the system locale when that is not set, with Qt's
// own texts (standard buttons) for the same language. Returns false when no catalogue matches
// (texts then stay English). Installing again replaces the previous catalogue.
bool installTranslations(QCoreApplication &app);
bool installTranslations(const QLocale &locale);

// The language whose catalogue is installed ("" while texts are English).
QString translationLanguage();
// Texts asked for while a catalogue was installed that it has no entry for (a missing entry
// shows English in the middle of a translated window).
QStringList untranslatedTexts();
void clearUntranslatedTexts();

} // namespace ksbcc
