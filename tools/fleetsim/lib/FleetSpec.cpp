/*
 * Reads a fleet description from JSON or from INI-style text into a FleetSpec of server states and
 * look-up answers. Both forms pass each server's entries through the same helpers: addListEntry
 * for cameras, alerts, inputs, outputs and timed changes, and setValue for single keys, so both
 * accept the same keys and limits. Each parser builds a local FleetSpec. It copies it to the
 * caller's only after finish has named the nameless servers and rejected duplicates, so a failed
 * parse leaves the description untouched. fromFile picks the parser by file extension.
 */
#include "FleetSpec.h"

#include "StateChanges.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace fleetsim {

namespace {

// Files larger than 16 MiB are refused before they are read.
constexpr qint64 kMaxFleetFile = 16 * 1024 * 1024;

bool truthy(const QString &v)
{
    // Trimmed and lower-cased, so " TRUE " counts; anything else, "on" included, is false.
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
}

// One "key = value" of a server, shared by both file forms.
bool setValue(ServerState &s, const QString &key, const QString &value, QString *error)
{
    // Member pointers map each text key to its ServerState field, and the keys are matched
    // case-sensitively as written.
    static const QMap<QString, QString ServerState::*> texts = {
        {QStringLiteral("name"), &ServerState::name},
        {QStringLiteral("user"), &ServerState::user},
        {QStringLiteral("password"), &ServerState::password},
        {QStringLiteral("account"), &ServerState::account},
        {QStringLiteral("SYN"), &ServerState::systemName},
        {QStringLiteral("SNM"), &ServerState::model},
        {QStringLiteral("SVR"), &ServerState::version},
        {QStringLiteral("CPU"), &ServerState::cpu},
        {QStringLiteral("RAM"), &ServerState::ram},
        {QStringLiteral("AME"), &ServerState::availableMemory},
        {QStringLiteral("CPN"), &ServerState::processor},
        {QStringLiteral("CPS"), &ServerState::processorSpeed},
        {QStringLiteral("UPS"), &ServerState::ups},
        {QStringLiteral("RC_QUERY"), &ServerState::rcQuery},
        {QStringLiteral("date"), &ServerState::date},
        {QStringLiteral("server"), &ServerState::serverHeader},
    };
    // Flag keys go through truthy, so "1", "true" and "yes" set them and any other value clears
    // them.
    static const QMap<QString, bool ServerState::*> flags = {
        {QStringLiteral("AES"), &ServerState::armed},
        {QStringLiteral("CST"), &ServerState::exitAllowed},
        {QStringLiteral("ADM"), &ServerState::admin},
    };
    if (auto it = texts.constFind(key); it != texts.constEnd()) {
        s.*(it.value()) = value;
    } else if (auto f = flags.constFind(key); f != flags.constEnd()) {
        s.*(f.value()) = truthy(value);
    } else if (key == QLatin1String("GPS-Lat")) {
        // Any one GPS key marks the server as having GPS; the other coordinates keep whatever they
        // held.
        s.hasGps = true;
        s.gpsLat = value;
    } else if (key == QLatin1String("GPS-Lon")) {
        s.hasGps = true;
        s.gpsLon = value;
    } else if (key == QLatin1String("GPS-Alt")) {
        s.hasGps = true;
        s.gpsAlt = value;
    } else if (key == QLatin1String("latency_ms")) {
        // Numeric keys are clamped, and text that is not a number reads as 0. Latency is kept to
        // 0..600000 ms, the drip interval to 1..60000 ms (so "x" gives 1), and the huge body to
        // 0..2^32 bytes.
        s.latencyMs = qBound(0, value.toInt(), 600000);
    } else if (key == QLatin1String("drip_ms")) {
        s.dripIntervalMs = qBound(1, value.toInt(), 60000);
    } else if (key == QLatin1String("huge_bytes")) {
        s.hugeBytes = qBound<qint64>(0, value.toLongLong(), qint64(1) << 32);
    } else if (key == QLatin1String("failure")) {
        // The failure mode must be one of the names failureName gives.
        if (!failureFromName(value.trimmed(), &s.failure)) {
            *error = QStringLiteral("unknown failure mode: ") + value;
            return false;
        }
    } else if (key == QLatin1String("schedule_every")) {
        // Clamped to 0..86400 seconds.
        s.scheduleEverySeconds = qBound(0.0, value.toDouble(), 86400.0);
    } else if (key == QLatin1String("line")) {
        // "line" may repeat, and each value is appended in order.
        s.extraLines << value;
    } else if (key.startsWith(QLatin1String("extra."))) {
        // mid(6) drops the prefix: "extra.chaos" stores the value under "chaos".
        s.extra.insert(key.mid(6), value);
    } else {
        *error = QStringLiteral("unknown key: ") + key;
        return false;
    }
    return true;
}

// "1, Front door[, stream]" / "id, name[, state]"
QStringList splitList(const QString &value)
{
    QStringList parts = value.split(u',');
    for (QString &p : parts)
        p = p.trimmed();
    // At most three fields are kept: everything from the third on is joined back with ", ", so "1,
    // Front, door, stream" gives "1", "Front" and "door, stream".
    if (parts.size() > 3) {
        const QString rest = parts.mid(2).join(QStringLiteral(", "));
        parts = {parts.at(0), parts.at(1), rest};
    }
    return parts;
}

// "20, input 1 on": seconds after the start, then the change.
bool addChange(ServerState &s, const QString &at, const QString &action, QString *error)
{
    bool ok = false;
    const double seconds = at.trimmed().toDouble(&ok);
    // The time must parse as a non-negative number of seconds; fractions are allowed.
    if (!ok || seconds < 0) {
        *error = QStringLiteral("a change needs its time in seconds: ") + at;
        return false;
    }
    if (!validChange(action, error))
        return false;
    // The action is stored with its whitespace simplified, once validChange has accepted it.
    s.schedule.append({seconds, action.simplified()});
    return true;
}

bool addListEntry(ServerState &s, const QString &key, const QStringList &f, QString *error)
{
    if (key == QLatin1String("camera")) {
        bool ok = false;
        // A camera without a numeric device number is an error; a missing name or stream becomes
        // empty.
        const int device = f.value(0).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("camera needs a device number: ") + f.join(u',');
            return false;
        }
        s.cameras.append({device, f.value(1), f.value(2)});
    } else if (key == QLatin1String("alert")) {
        s.alerts.append({f.value(0), f.value(1), QString()});
    } else if (key == QLatin1String("input")) {
        // Inputs and outputs start at state "0" unless a third field gives one.
        s.inputs.append({f.value(0), f.value(1), f.value(2, QStringLiteral("0"))});
    } else if (key == QLatin1String("output")) {
        s.outputs.append({f.value(0), f.value(1), f.value(2, QStringLiteral("0"))});
    } else if (key == QLatin1String("change")) {
        // The caller split the action at its commas, so the parts are joined again.
        return addChange(s, f.value(0), f.mid(1).join(QStringLiteral(", ")), error);
    } else {
        // An unknown key returns false and leaves *error as it was; fromIni reads this as "not a
        // list key" and tries setValue.
        return false;
    }
    return true;
}

QString jsonText(const QJsonValue &v)
{
    // Booleans become "1" or "0", which truthy accepts. Numbers print with up to 15 significant
    // digits, so 8080 gives "8080". Other non-string values give an empty string.
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

bool finish(FleetSpec *description, QString *error)
{
    QSet<QString> names;
    for (qsizetype i = 0; i < description->servers.size(); ++i) {
        ServerState &s = description->servers[i];
        // Default names count from 1 by position, and the duplicate check also catches a default
        // that meets an explicit name: an explicit "server2" followed by a nameless second server
        // is an error.
        if (s.name.isEmpty())
            s.name = QStringLiteral("server") + QString::number(i + 1);
        if (names.contains(s.name)) {
            *error = QStringLiteral("two servers named ") + s.name;
            return false;
        }
        names.insert(s.name);
    }
    return true;
}

} // namespace

QString failureName(Failure failure)
{
    switch (failure) {
    // These texts are the names fleet files use for the failure key.
    case Failure::None: return QStringLiteral("none");
    case Failure::Refuse: return QStringLiteral("refuse");
    case Failure::Hang: return QStringLiteral("hang");
    case Failure::Unauthorized: return QStringLiteral("401");
    case Failure::Garbage: return QStringLiteral("garbage");
    case Failure::Cut: return QStringLiteral("cut");
    case Failure::Drip: return QStringLiteral("drip");
    case Failure::DripBody: return QStringLiteral("drip-body");
    case Failure::HugeBody: return QStringLiteral("huge-body");
    case Failure::HugeHeaders: return QStringLiteral("huge-headers");
    case Failure::RedirectLoop: return QStringLiteral("redirect-loop");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

bool failureFromName(const QString &name, Failure *failure)
{
    // Lists every enumerator, so each name failureName returns is accepted back. When nothing
    // matches, *failure is left unchanged.
    for (Failure f : {Failure::None, Failure::Refuse, Failure::Hang, Failure::Unauthorized,
                      Failure::Garbage, Failure::Cut, Failure::Drip, Failure::DripBody, Failure::HugeBody,
                      Failure::HugeHeaders, Failure::RedirectLoop}) {
        if (failureName(f) == name) {
            *failure = f;
            return true;
        }
    }
    return false;
}

bool FleetSpec::fromJson(const QByteArray &json, FleetSpec *description, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Anything but an object at the top, malformed JSON included, fails with the parser's message.
    if (!doc.isObject()) {
        *error = QStringLiteral("not a JSON object: ") + parseError.errorString();
        return false;
    }
    FleetSpec result;
    const QJsonObject root = doc.object();
    // A missing "servers" key gives an empty array, and so a fleet without servers.
    const QJsonArray servers = root.value(QStringLiteral("servers")).toArray();
    for (const QJsonValue &value : servers) {
        const QJsonObject o = value.toObject();
        ServerState s;
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString key = it.key();
            if (key == QLatin1String("cameras") || key == QLatin1String("alerts")
                || key == QLatin1String("inputs") || key == QLatin1String("outputs")) {
                // Dropping the last letter turns "cameras" into "camera" and so on, the keys
                // addListEntry expects.
                const QString single = key.chopped(1);
                for (const QJsonValue &item : it.value().toArray()) {
                    const QJsonObject e = item.toObject();
                    // Cameras take device, name and stream; the other lists take id, name and
                    // state, with state "0" when absent.
                    const QStringList fields = single == QLatin1String("camera")
                        ? QStringList{jsonText(e.value(QStringLiteral("device"))),
                                      jsonText(e.value(QStringLiteral("name"))),
                                      jsonText(e.value(QStringLiteral("stream")))}
                        : QStringList{jsonText(e.value(QStringLiteral("id"))),
                                      jsonText(e.value(QStringLiteral("name"))),
                                      e.contains(QStringLiteral("state"))
                                          ? jsonText(e.value(QStringLiteral("state")))
                                          : QStringLiteral("0")};
                    if (!addListEntry(s, single, fields, error))
                        return false;
                }
            } else if (key == QLatin1String("schedule")) {
                for (const QJsonValue &item : it.value().toArray()) {
                    const QJsonObject e = item.toObject();
                    if (!addChange(s, jsonText(e.value(QStringLiteral("at"))),
                                   e.value(QStringLiteral("change")).toString(), error))
                        return false;
                }
            } else if (key == QLatin1String("lines")) {
                for (const QJsonValue &line : it.value().toArray())
                    s.extraLines << line.toString();
            } else if (key == QLatin1String("extra")) {
                const QJsonObject extra = it.value().toObject();
                for (auto e = extra.begin(); e != extra.end(); ++e)
                    s.extra.insert(e.key(), jsonText(e.value()));
            } else if (!setValue(s, key, jsonText(it.value()), error)) {
                return false;
            }
        }
        result.servers.append(s);
    }
    const QJsonObject lookup = root.value(QStringLiteral("lookup")).toObject();
    for (auto it = lookup.begin(); it != lookup.end(); ++it) {
        const QJsonObject a = it.value().toObject();
        // A missing status means 200.
        result.lookup.insert(it.key(), {a.value(QStringLiteral("status")).toInt(200),
                                        a.value(QStringLiteral("reply")).toString()});
    }
    if (!finish(&result, error))
        return false;
    *description = result;
    return true;
}

bool FleetSpec::fromIni(const QByteArray &ini, FleetSpec *description, QString *error)
{
    FleetSpec result;
    ServerState *current = nullptr;
    bool inLookup = false;
    int lineNo = 0;
    // Lines are split on '\n' and trimmed, so CR LF files read the same.
    for (const QByteArray &raw : ini.split('\n')) {
        ++lineNo;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString section = line.mid(1, line.size() - 2).trimmed();
            // A [lookup] section takes account lines; any other section starts a new server named
            // after it, and duplicate names are left to finish.
            inLookup = section == QLatin1String("lookup");
            if (!inLookup) {
                result.servers.append(ServerState());
                // `current` is taken again after every append, because appending may move the
                // list's elements.
                current = &result.servers.last();
                current->name = section;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line with no '=' or with an empty key is an error.
        if (eq <= 0) {
            *error = QStringLiteral("line ") + QString::number(lineNo) + QStringLiteral(": no key");
            return false;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (inLookup) {
            // account = status, reply
            const qsizetype comma = value.indexOf(u',');
            // The value reads as "status, reply". Without a comma the whole value is the status
            // and the reply is empty, and a status that is not a number becomes 0.
            result.lookup.insert(key, {value.left(comma).trimmed().toInt(),
                                       comma < 0 ? QString() : value.mid(comma + 1).trimmed()});
            continue;
        }
        if (!current) {
            *error = QStringLiteral("line ") + QString::number(lineNo) + QStringLiteral(": outside a section");
            return false;
        }
        // List keys are tried first. A false return with *error still empty means the key is not a
        // list key, so setValue takes it. Errors from either are prefixed with the line number.
        if (addListEntry(*current, key, splitList(value), error))
            continue;
        if (!error->isEmpty() || !setValue(*current, key, value, error)) {
            *error = QStringLiteral("line ") + QString::number(lineNo) + QStringLiteral(": ") + *error;
            return false;
        }
    }
    if (!finish(&result, error))
        return false;
    *description = result;
    return true;
}

bool FleetSpec::fromFile(const QString &path, FleetSpec *description, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return false;
    }
    // Checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxFleetFile) {
        *error = QStringLiteral("fleet file too large: ") + path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A ".json" name in any letter case selects the JSON parser; every other name is read as INI.
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? fromJson(bytes, description, error)
                                                                      : fromIni(bytes, description, error);
}

} // namespace fleetsim
