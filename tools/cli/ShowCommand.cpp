/*
 * Implements the show subcommand, which decodes one stored file and prints what it holds. runShow
 * reads the bytes, lets detectStoredFileKind choose session, window set or viewer, parses them
 * with the matching parser and passes the result to showSession, showWindowSet or showViewer.
 * Those fill a single Report with the text lines and the JSON object at the same time, so both
 * outputs cover the same content, and runShow writes only the one the options ask for. Passwords,
 * and node keys that embed them, go through Report::secret or describeKey and stay masked unless
 * --show-passwords is set.
 */
#include "ShowCommand.h"

#include "protocol/Encodings.h"
#include "servers/ServerRecord.h"
#include "session/FormatHelpers.h"
#include "session/SessionFile.h"
#include "session/StoredFileKind.h"
#include "session/ViewerFile.h"
#include "session/WindowSetFile.h"
#include "support/AppState.h"
#include "video/CellTag.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace ksbcc::cli {

namespace {

const QString kMask = QStringLiteral("***");

// Collects both outputs at once: human lines and the JSON document.
struct Report
{
    // Text output, one entry per line, escaped and joined only when printed.
    QStringList lines;
    // JSON output; each show* function sets top-level members such as kind and windows.
    QJsonObject json;
    // Read by secret and describeKey; serverText and serverJson both print passwords only through
    // secret.
    bool showPasswords = false;

    QString secret(const QString &password) const { return showPasswords ? password : kMask; }
};

// Values other than 0, 1 and 2 print as "unknown", while placementText still shows the raw number
// beside the word.
QString stateName(int state)
{
    switch (state) {
    case 0: return QStringLiteral("normal");
    case 1: return QStringLiteral("minimized");
    case 2: return QStringLiteral("maximized");
    default: return QStringLiteral("unknown");
    }
}

QString placementText(const Placement &p)
{
    // Measures are printed as stored, in twips (1440 per inch), with no conversion.
    return QStringLiteral("top %1  left %2  width %3  height %4 (twips)  state %5 (%6)")
        .arg(p.top).arg(p.left).arg(p.width).arg(p.height).arg(p.windowState).arg(stateName(p.windowState));
}

void addPlacement(QJsonObject &o, const Placement &p)
{
    // JSON gets only the raw numbers; the state word appears in the text output alone.
    o[QStringLiteral("top")] = p.top;
    o[QStringLiteral("left")] = p.left;
    o[QStringLiteral("width")] = p.width;
    o[QStringLiteral("height")] = p.height;
    o[QStringLiteral("windowState")] = p.windowState;
}

QString serverText(const Report &r, const ServerRecord &s)
{
    return QStringLiteral("server %1  user %2  password %3").arg(s.address, s.user, r.secret(s.password));
}

QJsonObject serverJson(const Report &r, const ServerRecord &s)
{
    return QJsonObject{{QStringLiteral("address"), s.address},
                       {QStringLiteral("user"), s.user},
                       {QStringLiteral("password"), r.secret(s.password)}};
}

// What a node key names, for people and for scripts. Keys that carry a server record
// ("SRV...", "MAPSRV...") carry its password too, so they are only given whole on request.
QString describeKey(const Report &r, const QString &key, QJsonObject &o)
{
    // Camera keys: the text after "CAM" goes through CodesToText, the first four characters of the
    // decoded line are skipped and the rest is split on TAB into device, name and address; missing
    // fields come out empty through value().
    if (key.startsWith(u"CAM")) {
        const QString line = CodesToText(key.mid(3));
        const QStringList f = line.mid(4).split(u'\t');
        o[QStringLiteral("nodeKey")] = key;
        o[QStringLiteral("camera")] = QJsonObject{{QStringLiteral("device"), f.value(0)},
                                                  {QStringLiteral("name"), f.value(1)},
                                                  {QStringLiteral("address"), f.value(2)}};
        return QStringLiteral("camera %1 \"%2\" at %3").arg(f.value(0), f.value(1), f.value(2));
    }
    // Order matters: with passwords shown the key is set here, before the server branch, and when
    // masked only after it, so a key containing "SRV" gets no nodeKey when masked. A masked
    // "MAPSRV..." key gives a server object with "***" and text starting "map of server".
    if (r.showPasswords)
        o[QStringLiteral("nodeKey")] = key;
    // contains rather than startsWith, so both "SRV..." and "MAPSRV..." keys take this branch.
    if (key.contains(u"SRV")) {
        const ServerRecord s = decodeServerKey(key);
        o[QStringLiteral("server")] = serverJson(r, s);
        return (key.startsWith(u"MAP") ? QStringLiteral("map of ") : QString()) + serverText(r, s);
    }
    if (!r.showPasswords)
        o[QStringLiteral("nodeKey")] = key;
    return QStringLiteral("node ") + key;
}

void addTagCells(Report &r, QJsonObject &window, const QStringList &cells,
                 const std::function<QString(const QString &)> &opensWith)
{
    // The index is the position in `cells`, empty cells included, so cell numbers match the stored
    // grid.
    QJsonArray array;
    for (int i = 0; i < cells.size(); ++i) {
        QJsonObject c{{QStringLiteral("index"), i}};
        if (cells[i].isEmpty()) {
            c[QStringLiteral("empty")] = true;
            r.lines << QStringLiteral("  cell %1: empty").arg(i);
        } else {
            // The tag splits into a node key and a quality token; opensWith turns the token into
            // the quality actually used, by a rule each caller supplies for its file kind.
            const CellTag tag = parseCellTag(cells[i]);
            const QString what = describeKey(r, tag.cameraKey, c);
            const QString used = opensWith(tag.token);
            c[QStringLiteral("quality")] = tag.token;
            c[QStringLiteral("opensWith")] = used;
            r.lines << QStringLiteral("  cell %1: %2  quality %3 (opens with %4)").arg(i).arg(what, tag.token, used);
        }
        array.append(c);
    }
    window[QStringLiteral("cells")] = array;
}

void showSession(Report &r, const SessionFile &s)
{
    r.json[QStringLiteral("kind")] = QStringLiteral("session");
    // The header is rebuilt from the mark and the parsed revision, not copied from the file bytes.
    r.json[QStringLiteral("header")] = QString(sessionHeaderMark() + revisionText(s.revision));
    r.json[QStringLiteral("revision")] = s.revision;
    r.json[QStringLiteral("skippedLines")] = s.skippedLines;
    r.lines << QStringLiteral("kind: session file") << QStringLiteral("header: ") + sessionHeaderMark() + revisionText(s.revision)
            << QStringLiteral("revision: %1").arg(s.revision)
            << QStringLiteral("windows: %1 (%2 line(s) skipped)").arg(s.windows.size()).arg(s.skippedLines);
    QJsonArray windows;
    for (int i = 0; i < s.windows.size(); ++i) {
        const SessionWindow &w = s.windows[i];
        QJsonObject o{{QStringLiteral("kind"), w.kind}};
        addPlacement(o, w.placement);
        r.lines << QStringLiteral("window %1: %2  %3").arg(i).arg(w.kind, placementText(w.placement));
        // Viewer and map windows point at one node, grid kinds list cells, and any other kind
        // shows only its placement.
        if (w.kind == u"Viewer" || w.kind == u"WinMap") {
            r.lines << QStringLiteral("  ") + describeKey(r, w.nodeKey, o);
        } else if (isGridKindName(w.kind)) {
            // Copied into a local so the lambda captures an int by value; sessionCellQuality also
            // takes the file's revision.
            const int revision = s.revision;
            addTagCells(r, o, w.cells, [revision](const QString &t) { return sessionCellQuality(t, revision); });
        }
        windows.append(o);
    }
    r.json[QStringLiteral("windows")] = windows;
}

void showWindowSet(Report &r, const WindowSetFile &set, const QString &path)
{
    QString name = QFileInfo(path).fileName();
    // remove drops every ".kws", case-sensitively: "hall.kws" gives "hall", while "HALL.KWS" stays
    // as it is.
    name.remove(QStringLiteral(".kws"));
    r.json[QStringLiteral("kind")] = QStringLiteral("window-set");
    r.json[QStringLiteral("name")] = name;
    r.lines << QStringLiteral("kind: window set") << QStringLiteral("name: ") + name
            << QStringLiteral("window: %1  %2").arg(set.kind, placementText(set.placement));
    QJsonObject o{{QStringLiteral("kind"), set.kind}};
    addPlacement(o, set.placement);
    // In a window set an empty quality token opens with %AUTOFORMAT%; any other token is used as
    // written.
    addTagCells(r, o, set.cells, [](const QString &t) { return t.isEmpty() ? QStringLiteral("%AUTOFORMAT%") : t; });
    r.json[QStringLiteral("windows")] = QJsonArray{o};
}

void showViewer(Report &r, const ViewerFile &f, const QString &path, const QByteArray &bytes)
{
    r.json[QStringLiteral("kind")] = QStringLiteral("viewer");
    r.json[QStringLiteral("form")] = f.version;
    r.json[QStringLiteral("interval")] = f.interval;
    QJsonObject o{{QStringLiteral("kind"), f.kind}};
    addPlacement(o, f.placement);
    // Version 1 is the old plain-text form: its caption comes from the file path, and its cells
    // are turned back into "nodeKey TAB quality" tags so addTagCells can show them like a window
    // set's cells.
    if (f.version == 1) {
        r.json[QStringLiteral("caption")] = oldViewerCaption(path);
        r.lines << QStringLiteral("kind: viewer file (old plain-text form)")
                << QStringLiteral("caption: ") + oldViewerCaption(path);
        QStringList tags;
        for (const ViewerCell &c : f.cells)
            tags << (c.nodeKey.isEmpty() ? QString() : c.nodeKey + u'\t' + c.tagQuality);
        r.lines << QStringLiteral("window: %1  %2").arg(f.kind, placementText(f.placement))
                << QStringLiteral("frame interval: %1 ms").arg(f.interval);
        addTagCells(r, o, tags, [](const QString &t) { return t.isEmpty() ? QStringLiteral("%AUTOFORMAT%") : t; });
        r.json[QStringLiteral("windows")] = QJsonArray{o};
        return;
    }
    const QString header = QString::fromLatin1(bytes.left(13));
    r.json[QStringLiteral("header")] = header;
    r.json[QStringLiteral("revision")] = f.revision;
    r.json[QStringLiteral("title")] = f.title;
    r.lines << QStringLiteral("kind: viewer file (version 2)") << QStringLiteral("header: ") + header
            << QStringLiteral("revision: %1").arg(f.revision) << QStringLiteral("title: ") + f.title
            << QStringLiteral("window: %1  %2").arg(f.kind, placementText(f.placement))
            << QStringLiteral("frame interval: %1 ms").arg(f.interval);
    // Read once and passed to viewerCellQuality with each cell's own token and the file's
    // revision.
    const QString global = AppState::defaultQuality();
    QJsonArray cells;
    for (int i = 0; i < f.cells.size(); ++i) {
        const ViewerCell &c = f.cells[i];
        QJsonObject j{{QStringLiteral("index"), i}};
        if (c.isEmpty()) {
            j[QStringLiteral("empty")] = true;
            r.lines << QStringLiteral("  cell %1: empty").arg(i);
        } else {
            // Version 2 cells carry their own server record, so each prints an address, a user and
            // a masked password.
            const ServerRecord s{c.address, c.user, c.password};
            const QString used = viewerCellQuality(c.quality, f.revision, global);
            j[QStringLiteral("server")] = serverJson(r, s);
            j[QStringLiteral("device")] = c.device;
            j[QStringLiteral("quality")] = c.quality;
            j[QStringLiteral("opensWith")] = used;
            j[QStringLiteral("caption")] = c.caption;
            QJsonObject key;
            // describeKey fills a scratch object; only its nodeKey is kept, so the key follows the
            // same masking rule as elsewhere, and the description text is discarded.
            describeKey(r, c.nodeKey, key);
            j[QStringLiteral("nodeKey")] = key.value(QStringLiteral("nodeKey"));
            r.lines << QStringLiteral("  cell %1: %2  device %3  quality %4 (opens with %5)  caption \"%6\"")
                           .arg(i).arg(serverText(r, s), c.device, c.quality, used, c.caption);
        }
        cells.append(j);
    }
    o[QStringLiteral("cells")] = cells;
    r.json[QStringLiteral("windows")] = QJsonArray{o};
}

} // namespace

int runShow(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Decodes and prints a session file (lastsession.ini), a window set (*.kws) or a viewer\n"
                       "file (*.ksbcc, either form): its kind, header and revision, windows, measures (twips)\n"
                       "and cells, with the quality token each cell opens with. Passwords are masked.\n"
                       "Exit code 2 when the file is missing, unreadable or not one of these formats."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to show."));
    parser.addOption(QCommandLineOption(QStringLiteral("show-passwords"),
                                        QStringLiteral("Show passwords and the node keys that carry them.")));
    QStringList sub = args;
    sub[0] = QStringLiteral("show");
    if (auto stop = parseSubcommand(io, parser, sub, 1, 1))
        return *stop;
    const QString path = parser.positionalArguments().first();

    FormatError error;
    // A missing or unreadable file is reported here, before any detection.
    const QByteArray bytes = readFormatFile(path, &error);
    if (!error.ok())
        return io.fail(QStringLiteral("show: ") + error.message);

    Report r;
    // Must be set before the show* calls, which read it while they build both outputs.
    r.showPasswords = parser.isSet(QStringLiteral("show-passwords"));
    r.json[QStringLiteral("file")] = path;
    r.lines << QStringLiteral("file: ") + path;
    // The kind is chosen from the content and the path together; both viewer forms go to one
    // parser, whose version field tells showViewer which form it read.
    switch (detectStoredFileKind(bytes, path)) {
    case StoredFileKind::Session: {
        const SessionFile s = parseSessionFile(bytes, &error);
        if (!error.ok())
            return io.fail(QStringLiteral("show: ") + path + QStringLiteral(": ") + error.message);
        showSession(r, s);
        break;
    }
    case StoredFileKind::WindowSet: {
        const WindowSetFile set = parseWindowSet(bytes, &error);
        if (!error.ok())
            return io.fail(QStringLiteral("show: ") + path + QStringLiteral(": ") + error.message);
        showWindowSet(r, set, path);
        break;
    }
    case StoredFileKind::ViewerV2:
    case StoredFileKind::ViewerOld: {
        const ViewerFile f = parseViewerFile(bytes, &error);
        if (!error.ok())
            return io.fail(QStringLiteral("show: ") + path + QStringLiteral(": ") + error.message);
        showViewer(r, f, path, bytes);
        break;
    }
    case StoredFileKind::Unknown:
        // Nothing is printed for an unknown file; the lines gathered so far are dropped.
        return io.fail(QStringLiteral("show: ") + path
                       + QStringLiteral(": not a session file, window set or viewer file"));
    }
    // Only one of the two outputs built in the Report is written.
    if (wantsJson(parser)) {
        io.writeJson(r.json);
    } else {
        QString text;
        for (const QString &line : std::as_const(r.lines))
            text += escapeControls(line) + u'\n';
        io.write(text.toUtf8());
    }
    return ExitOk;
}

} // namespace ksbcc::cli
