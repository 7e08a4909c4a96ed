// Find in the tree on a large fleet: 4,200 servers with full branches and 16 cameras each (about
// 200,000 nodes) in the tree view, shown. Each keystroke of a camera name is timed from the text
// change until the view has filtered, opened the matches and painted; the baseline is a bare scan
// of every node's text for the same text, measured in the same run. Opening the find field (the
// copy of the texts the search reads is made then) and clearing it (the whole tree back with the
// operator's open branches) are timed too.
#include "servers/ServerTreeModel.h"
#include "servers/ui/ServerTreeView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace ksbcc;

namespace {

constexpr int kServers = 4200;
constexpr int kCameras = 16;
constexpr int kRounds = 5;

void buildFleet(ServerTreeModel &model)
{
    model.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"));
    model.setExpanded(QStringLiteral("root"), true);
    const QStringList groups{QStringLiteral("Alerts"), QStringLiteral("Settings"), QStringLiteral("Inputs"),
                             QStringLiteral("Outputs"), QStringLiteral("Users"), QStringLiteral("Software & Hardware")};
    for (int s = 0; s < kServers; ++s) {
        const QString srv = QStringLiteral("SRV%1").arg(s);
        model.addNode(QStringLiteral("root"), srv, QStringLiteral("Site %1").arg(s), QStringLiteral("server"));
        model.setExpanded(srv, s % 3 == 0);
        const QString cams = QStringLiteral("GCA") + srv;
        model.addNode(srv, cams, QStringLiteral("Cameras"), QStringLiteral("camera"));
        model.setExpanded(cams, s % 3 == 0);
        for (int c = 0; c < kCameras; ++c)
            model.addNode(cams, QStringLiteral("CAM%1_%2").arg(s).arg(c), QStringLiteral("Dock %1-%2").arg(s).arg(c),
                          QStringLiteral("camera"));
        for (const QString &g : groups) {
            const QString key = g.left(3) + srv;
            model.addNode(srv, key, g, QStringLiteral("settings"));
            for (int i = 0; i < 4; ++i)
                model.addNode(key, key + QLatin1Char('_') + QString::number(i), g + QStringLiteral(" item %1").arg(i));
        }
    }
}

int scanMatches(const ServerTreeModel &model, const QStringList &keys, const QString &text)
{
    int n = 0;
    for (const QString &key : keys)
        n += model.text(key).contains(text, Qt::CaseInsensitive) ? 1 : 0;
    return n;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ServerTreeModel model;
    buildFleet(model);
    ServerTreeView view(&model);
    view.resize(400, 900);
    view.show();
    QApplication::processEvents();
    const QStringList keys = model.keysInIndexOrder();

    QElapsedTimer opening;
    opening.start();
    view.prepareFind(); // what opening the find field does
    const double openMs = opening.nsecsElapsed() / 1e6;

    const QString typed = QStringLiteral("dock 117-9");
    QList<double> keystrokeMs, scanMs, clearMs;
    QList<double> worstByText(typed.size(), 0.0);
    int matches = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 1; i <= typed.size(); ++i) {
            const QString text = typed.left(i);
            QElapsedTimer t;
            t.start();
            matches = scanMatches(model, keys, text.trimmed());
            scanMs << t.nsecsElapsed() / 1e6;

            t.restart();
            view.setFilterText(text);
            QApplication::processEvents(); // the pass that opens every match
            view.viewport()->repaint();
            keystrokeMs << t.nsecsElapsed() / 1e6;
            worstByText[i - 1] = std::max(worstByText[i - 1], keystrokeMs.last());
        }
        QElapsedTimer t;
        t.start();
        view.setFilterText(QString());
        QApplication::processEvents();
        view.viewport()->repaint();
        clearMs << t.nsecsElapsed() / 1e6;
    }
    std::printf("tree: %d nodes on %d servers; last text \"%s\" matches %d node(s)\n", int(keys.size()), kServers,
                qPrintable(typed), matches);
    std::printf("keystroke in the view (filter, open matches, paint): median %.2f ms, worst %.2f ms\n",
                median(keystrokeMs), *std::max_element(keystrokeMs.begin(), keystrokeMs.end()));
    for (int i = 0; i < typed.size(); ++i)
        std::printf("  \"%s\": worst %.2f ms\n", qPrintable(typed.left(i + 1)), worstByText.at(i));
    std::printf("bare scan of every node's text:                      median %.2f ms\n", median(scanMs));
    std::printf("ratio keystroke / bare scan: %.1f\n", median(keystrokeMs) / std::max(median(scanMs), 1e-6));
    std::printf("opening the find field (copy of every node's text made): %.2f ms\n", openMs);
    std::printf("clearing the field (whole tree back, open branches restored): median %.2f ms\n", median(clearMs));
    return 0;
}
