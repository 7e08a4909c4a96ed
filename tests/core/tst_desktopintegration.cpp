#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Installs the build into a temporary prefix and checks that a file manager would find the
// program for viewer files: the MIME type for *.ksbcc and a desktop entry that opens it.
class tst_DesktopIntegration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void viewerFilesHaveTheirType_data();
    void viewerFilesHaveTheirType();
    void desktopEntryOpensViewerFiles();

private:
    QTemporaryDir m_prefix;
};

void tst_DesktopIntegration::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(KSBCC_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(KSBCC_BINARY_DIR), QStringLiteral("--prefix"), m_prefix.path(),
                   QStringLiteral("--component"), QStringLiteral("Unspecified")});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    QVERIFY(QFile::exists(m_prefix.filePath(QStringLiteral("bin/ksbcc"))));
    // Only the installed share folder: the MIME database must come from what we installed.
    qputenv("XDG_DATA_DIRS", m_prefix.filePath(QStringLiteral("share")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_prefix.filePath(QStringLiteral("nothing")).toLocal8Bit());
}

void tst_DesktopIntegration::viewerFilesHaveTheirType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("version 2") << "lobby.ksbcc" << QByteArray("KSBCC*V2:0146U2NoMngy");
    QTest::newRow("old form") << "yard.ksbcc" << QByteArray("Sch2x2\r\n0\t0\t0\t0\t250\r\n");
}

void tst_DesktopIntegration::viewerFilesHaveTheirType()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QCOMPARE(QMimeDatabase().mimeTypeForFile(path).name(), QStringLiteral("application/x-ksbcc-viewer"));
}

void tst_DesktopIntegration::desktopEntryOpensViewerFiles()
{
    QSettings entry(m_prefix.filePath(QStringLiteral("share/applications/ksbcc.desktop")), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("ksbcc %f"));
    QVERIFY(entry.value(QStringLiteral("MimeType")).toString().contains(u"application/x-ksbcc-viewer"));
    QVERIFY(QFile::exists(m_prefix.filePath(QStringLiteral("share/mime/packages/ksbcc-viewer.xml"))));
}

QTEST_GUILESS_MAIN(tst_DesktopIntegration)
#include "tst_desktopintegration.moc"
