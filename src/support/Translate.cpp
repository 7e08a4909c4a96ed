/*
 * Looks up operator texts in the installed catalogue and keeps one process-wide record, under a
 * single mutex, of the installed translators, their language and the texts the catalogue lacked.
 * installTranslations removes any earlier pair of translators before it loads new ones, so the
 * recorded misses always belong to the current language. Translate records a miss only while a
 * catalogue is installed.
 */
#include "support/Translate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTranslator>

namespace ksbcc {

namespace {

struct Catalogue {
    QMutex lock;
    QPointer<QTranslator> own;
    QPointer<QTranslator> qt;
    QString language;
    QSet<QString> missing;
};

Catalogue &catalogue()
{
    static Catalogue c;
    return c;
}

} // namespace

QString Translate(const QString &text, int hint)
{
    if (text.isEmpty())
        return text;
    const QByteArray source = text.toUtf8();
    // When the catalogue has a "toolbar" entry, its text differs from the source and wins;
    // otherwise the plain lookup below is used.
    if (hint == kToolbarHint) {
        // Tool bar captions may need a shorter form than the same word elsewhere.
        const QString shortForm = QCoreApplication::translate("ksbcc", source.constData(), "toolbar");
        if (shortForm != text)
            return shortForm;
    }
    const QString translated = QCoreApplication::translate("ksbcc", source.constData());
    Catalogue &c = catalogue();
    QMutexLocker locker(&c.lock);
    // The application's own translator is asked directly, so a text that only Qt's catalogue knows
    // still counts as missing from ours.
    if (!c.language.isEmpty() && c.own && c.own->translate("ksbcc", source.constData()).isEmpty())
        c.missing.insert(text);
    return translated.isEmpty() ? text : translated;
}

bool installTranslations(const QLocale &locale)
{
    Catalogue &c = catalogue();
    QMutexLocker locker(&c.lock);
    // Each old translator is taken out of the application before it is deleted, so the application
    // keeps no pointer to a deleted object; a QPointer is null if its translator was already
    // destroyed.
    for (QPointer<QTranslator> *old : {&c.own, &c.qt}) {
        if (*old) {
            QCoreApplication::removeTranslator(*old);
            delete old->data();
        }
    }
    c.language.clear();
    c.missing.clear();

    auto *own = new QTranslator(QCoreApplication::instance());
    // For a German locale this looks for ksbcc_de in :/i18n. On failure nothing is installed and
    // language stays empty.
    if (!own->load(locale, QStringLiteral("ksbcc"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    c.own = own;
    c.language = own->language();
    // Qt's own texts (Yes, No, Cancel, the edit menus) in the same language, where installed.
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        c.qt = qt;
    } else {
        delete qt;
    }
    return true;
}

bool installTranslations(QCoreApplication &app)
{
    Q_UNUSED(app);
    const QByteArray forced = qgetenv("KSBCC_LANG");
    return installTranslations(forced.isEmpty() ? QLocale::system() : QLocale(QString::fromLatin1(forced)));
}

QString translationLanguage()
{
    Catalogue &c = catalogue();
    QMutexLocker locker(&c.lock);
    return c.language;
}

QStringList untranslatedTexts()
{
    Catalogue &c = catalogue();
    QMutexLocker locker(&c.lock);
    QStringList texts(c.missing.cbegin(), c.missing.cend());
    texts.sort();
    return texts;
}

void clearUntranslatedTexts()
{
    Catalogue &c = catalogue();
    QMutexLocker locker(&c.lock);
    c.missing.clear();
}

} // namespace ksbcc
