// The German and Spanish catalogues: both cover the same texts, every entry is translated and
// keeps what the callers join it with (trailing colon, blank, ellipsis, placeholders), and the
// embedded catalogue answers each entry through Translate, the tool bar's short forms with its hint.
#include "events/Event.h"
#include "support/Translate.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

using namespace ksbcc;

namespace {

struct Entry {
    QString source;
    QString comment;
    QString translation;
    bool finished = true;
};

QList<Entry> readCatalogue(const QString &language)
{
    QFile file(QStringLiteral(KSBCC_TEST_DATA "/../../translations/ksbcc_%1.ts").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Entry> entries;
    QXmlStreamReader xml(&file);
    Entry current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("message")) {
                current = Entry();
            } else if (xml.name() == QLatin1String("source")) {
                current.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("comment")) {
                current.comment = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                current.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
                current.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            entries.append(current);
        }
    }
    return xml.hasError() ? QList<Entry>() : entries;
}

QStringList placeholders(const QString &text)
{
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    for (const QRegularExpressionMatch &m : marker.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

// Translate("..."), Translate(QStringLiteral("...")) or Translate(u"..."): the text in group 1.
QRegularExpression translateLiteral()
{
    return QRegularExpression(QStringLiteral("Translate\\((?:QStringLiteral\\(|u)?\"((?:[^\"\\\\]|\\\\.)*)\""));
}

// The text a C++ string literal stands for (the escapes the sources use).
QString unescaped(const QString &literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        QChar c = literal.at(i);
        if (c == u'\\' && i + 1 < literal.size()) {
            const QChar next = literal.at(++i);
            c = next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        }
        text += c;
    }
    return text;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { installTranslations(QLocale(QLocale::English)); }

    void catalogue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("de");
        QTest::newRow("Spanish") << QStringLiteral("es");
    }

    void catalogue()
    {
        QFETCH(QString, language);
        const QList<Entry> entries = readCatalogue(language);
        QVERIFY(entries.size() > 100);
        QStringList keys;
        for (const Entry &e : entries) {
            const QString what = e.source + u'|' + e.comment;
            keys << what;
            QVERIFY2(e.finished && !e.translation.trimmed().isEmpty(), qPrintable(what));
            QCOMPARE(placeholders(e.translation), placeholders(e.source));
            // Callers join texts with blanks and put values after colons.
            if (e.source.endsWith(u' '))
                QVERIFY2(e.translation.endsWith(u' '), qPrintable(what));
            if (e.source.endsWith(u':'))
                QVERIFY2(e.translation.endsWith(u':'), qPrintable(what));
            if (e.source.endsWith(QLatin1String("...")))
                QVERIFY2(e.translation.endsWith(QLatin1String("...")), qPrintable(what));
            if (e.comment == QLatin1String("toolbar"))
                QVERIFY2(e.translation.size() <= 14, qPrintable(what + QStringLiteral(" is long for a button")));
        }
        QCOMPARE(keys.removeDuplicates(), 0);

        // The other catalogue covers exactly the same texts.
        QStringList otherKeys;
        for (const Entry &e : readCatalogue(language == QLatin1String("de") ? QStringLiteral("es") : QStringLiteral("de")))
            otherKeys << e.source + u'|' + e.comment;
        keys.sort();
        otherKeys.sort();
        QCOMPARE(keys, otherKeys);

        // What the program gets from the embedded catalogue.
        QVERIFY(installTranslations(QLocale(language)));
        QCOMPARE(translationLanguage().left(2), language);
        for (const Entry &e : entries) {
            const int hint = e.comment == QLatin1String("toolbar") ? kToolbarHint : 0;
            QCOMPARE(Translate(e.source, hint), e.translation);
        }
        QCOMPARE(untranslatedTexts(), QStringList());
        QCOMPARE(Translate(QStringLiteral("Harbour")), QStringLiteral("Harbour"));
        QCOMPARE(untranslatedTexts(), QStringList{QStringLiteral("Harbour")});
    }

    // Every text the sources hand to Translate as a literal has an entry: a new window text
    // without one would show English in the middle of a translated window.
    void everyLiteralHasAnEntry()
    {
        QStringList sources;
        for (const Entry &e : readCatalogue(QStringLiteral("de")))
            sources << e.source;
        QVERIFY(!sources.isEmpty());
        const QRegularExpression literal = translateLiteral();
        QDirIterator files(QStringLiteral(KSBCC_TEST_DATA "/../../src"), {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        int seen = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch &m : literal.globalMatch(code)) {
                const QString text = unescaped(m.captured(1));
                ++seen;
                QVERIFY2(sources.contains(text), qPrintable(file.fileName() + QStringLiteral(": ") + text));
            }
        }
        QVERIFY(seen > 50); // the scan found the sources
    }

    // The events list and the alarms' digest show the type of every event; their titles come
    // from a table, which the literal scan above does not see.
    void eventTitles_data() { catalogue_data(); }

    void eventTitles()
    {
        QFETCH(QString, language);
        QVERIFY(installTranslations(QLocale(language)));
        clearUntranslatedTexts();
        for (int type = 0; type < kEventTypeCount; ++type)
            QVERIFY(!eventTypeTitle(EventType(type)).isEmpty());
        QCOMPARE(untranslatedTexts(), QStringList());

        // The words of their values too; a name stays as the server gave it.
        Event input;
        input.kind = EventKind::Input;
        input.from = value::off();
        input.to = value::on();
        QCOMPARE(eventValueText(input, input.to), Translate(QStringLiteral("on")));
        QVERIFY(eventValueText(input, input.to) != value::on());
        for (const QString &word : {value::armed(), value::disarmed(), value::mains(), value::battery(), value::online(),
                                    value::offline(), value::yes(), value::no(), value::absent(), value::present(),
                                    value::picture(), value::noSignal(), value::delivered(), value::notDelivered()})
            eventValueText(input, word);
        QCOMPARE(untranslatedTexts(), QStringList());
        Event renamed;
        renamed.kind = EventKind::Name;
        renamed.from = QStringLiteral("Depot");
        renamed.to = value::online();
        QCOMPARE(eventValueText(renamed, renamed.to), value::online());
    }

    void languageChoice_data()
    {
        QTest::addColumn<QString>("forced");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("servers");
        QTest::newRow("German") << QStringLiteral("de") << true << QStringLiteral("Server");
        QTest::newRow("Austrian German") << QStringLiteral("de_AT") << true << QStringLiteral("Server");
        QTest::newRow("Mexican Spanish") << QStringLiteral("es_MX") << true << QStringLiteral("Servidores");
        QTest::newRow("English") << QStringLiteral("en") << false << QStringLiteral("Servers");
        QTest::newRow("no catalogue") << QStringLiteral("fi") << false << QStringLiteral("Servers");
    }

    // KSBCC_LANG picks the catalogue; a language without one leaves the texts English, also
    // after another language was installed before.
    void languageChoice()
    {
        QFETCH(QString, forced);
        QFETCH(bool, installed);
        QFETCH(QString, servers);
        QVERIFY(installTranslations(QLocale(QStringLiteral("es"))));
        qputenv("KSBCC_LANG", forced.toLatin1());
        QCOMPARE(installTranslations(*QCoreApplication::instance()), installed);
        qputenv("KSBCC_LANG", "en");
        QCOMPARE(Translate(QStringLiteral("Servers")), servers);
        QCOMPARE(translationLanguage().isEmpty(), !installed);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
