#include "support/Translate.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace ksbcc {

QString Translate(const QString &text, int hint)
{
    if (text.isEmpty())
        return text;
    // Tool bar captions may need a shorter form than the same word elsewhere.
    const char *disambiguation = hint == kToolbarHint ? "toolbar" : nullptr;
    const QByteArray source = text.toUtf8();
    const QString translated = QCoreApplication::translate("ksbcc", source.constData(), disambiguation);
    return translated.isEmpty() ? text : translated;
}

bool installTranslations(QCoreApplication &app)
{
    const QByteArray forced = qgetenv("KSBCC_LANG");
    const QLocale locale = forced.isEmpty() ? QLocale::system() : QLocale(QString::fromLatin1(forced));
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("ksbcc"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ksbcc
