// Names from a server that look like markup or carry control characters are shown as the server
// sent them: in the tree, the camera list, the status bar, cell captions and tool tips.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "app/Extensions.h"
#include "app/Master.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/StartSequence.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

using namespace ksbcc;

namespace {

const QString kSystem = QStringLiteral("<b>Harbour</b>");
const QString kCamera = QStringLiteral("<i>Quay</i> & <img src=x>");

// What a person reads when Qt shows `text` in a widget of the given format.
QString readAs(const QString &text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

} // namespace

class TestHostileTexts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        useOwnSettings(m_settings);
    }

    void markupFromServerShowsAsText()
    {
        QTemporaryDir home;
        qputenv("KSBCC_HOME", QFile::encodeName(home.path()));
        fleetsim::Fleet fleet;
        qputenv("KSBCC_LOOKUP_URL", fleet.lookupUrl().toLatin1());
        fleetsim::ServerState s;
        s.name = QStringLiteral("hostile");
        s.user = QStringLiteral("admin");
        s.password = QStringLiteral("pw");
        s.systemName = kSystem;
        s.model = QStringLiteral("<script>alert(1)</script>");
        s.version = QStringLiteral("5.3\x07.1854");
        s.cameras = {{1, kCamera, QString()}};
        const fleetsim::SimServer *server = fleet.addServer(s);
        const ServerRecord record{server->address(), s.user, s.password};
        createConfigFolder();
        QVERIFY(WriteWholeFile(serversIniPath(), codedRecord(record) + QStringLiteral("\r\n")));

        Master master;
        master.show();
        QTRY_VERIFY_WITH_TIMEOUT(master.startSequence().isFinished(), 8000);
        const ServerTreeModel &tree = master.serverModel();
        const QString key = serverKey(record);
        QCOMPARE(tree.data(tree.indexForKey(key), Qt::DisplayRole).toString(), kSystem);
        const QStringList cameraKeys = tree.childKeys(QStringLiteral("GCA") + key);
        QCOMPARE(cameraKeys.size(), 1);
        QCOMPARE(tree.text(cameraKeys.first()), kCamera);
        const QString listed = kCamera + QStringLiteral("  [ ") + kSystem + QStringLiteral(" ]");
        QCOMPARE(master.cameraModel().text(master.cameraModel().keys().value(0)), listed);
        // The camera list's tool tip too: Qt renders a tool tip that looks like markup as such.
        const QString listTip = master.cameraModel().index(0, 0).data(Qt::ToolTipRole).toString();
        QCOMPARE(readAs(listTip, Qt::AutoText), listed);

        // Every status panel shows its text as it stands.
        for (int panel = 1; panel <= 4; ++panel) {
            master.setStatusPanelText(panel, kSystem);
            QLabel *label = master.statusPanel(panel);
            QCOMPARE(readAs(label->text(), label->textFormat()), kSystem);
        }

        // A grid cell's caption and tool tip.
        VideoDesk *desk = videoDesk(master);
        QVERIFY(desk);
        GridWindow *grid = desk->openServerGrid(key);
        QVERIFY(grid);
        VideoStreamControl *cell = grid->cell(0);
        QVERIFY2(cell->ToolTipText().contains(kCamera), qPrintable(cell->ToolTipText()));
        QCOMPARE(readAs(cell->toolTip(), Qt::AutoText), cell->ToolTipText());
        master.hide();
    }
};

QTEST_MAIN(TestHostileTexts)
#include "tst_hostiletexts.moc"
