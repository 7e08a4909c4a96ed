/*
 * Holds the output and argument helpers of the command-line program: results go to standard output
 * as raw bytes, errors go to standard error as one escaped line, and every subcommand parses
 * through parseSubcommand. parseSubcommand adds --help and --json and settles help and
 * argument-count errors before the subcommand reads its own options.
 */
#include "CliContext.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace ksbcc::cli {

QString escapeControls(const QString &text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // Directional marks, embeddings, overrides and isolates (U+200E–U+200F, U+202A–U+202E,
        // U+2066–U+2069) are not in Other_Control, so they are matched here by code point.
        const bool reorders = (u >= 0x200e && u <= 0x200f) || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
        if (c.category() != QChar::Other_Control && !reorders) {
            out += c;
        } else if (keepLineBreaks && u == u'\n') {
            out += c;
        } else if (keepLineBreaks && u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // CR LF: the LF that follows is the line break
        } else if (u == u'\n') {
            out += QLatin1String("\\n");
        } else if (u == u'\r') {
            out += QLatin1String("\\r");
        } else if (u == u'\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x100) {
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

void CliContext::write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void CliContext::writeLine(const QString &line)
{
    write(line.toUtf8() + '\n');
}

void CliContext::writeJson(const QJsonValue &value)
{
    QJsonDocument doc;
    if (value.isArray())
        doc.setArray(value.toArray());
    else if (value.isObject())
        doc.setObject(value.toObject());
    else
        doc.setArray(QJsonArray{value}); // a bare value is not a document
    write(doc.toJson(QJsonDocument::Indented));
}

void CliContext::writeError(const QString &line)
{
    // The message is escaped too, so server text quoted in an error cannot emit terminal codes;
    // the line break is added only after escaping.
    const QByteArray bytes = escapeControls(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int CliContext::fail(const QString &message, int code)
{
    writeError(QStringLiteral("ksbcc-cli: ") + message);
    return code;
}

std::optional<int> parseSubcommand(CliContext &io, QCommandLineParser &parser, const QStringList &args,
                                   int minPositional, int maxPositional)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    parser.addOption(help);
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("Machine-readable output (JSON).")));

    // QCommandLineParser takes args[0] as the program name, so the subcommand name there only
    // prefixes the messages.
    const QString command = args.value(0);
    if (!parser.parse(args))
        return io.fail(command + QStringLiteral(": ") + parser.errorText());
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        const QString exe = QCoreApplication::arguments().value(0);
        // The first occurrence of the program's first process argument in the help text is
        // replaced, so the usage line reads, for example, "ksbcc-cli servers add". When it is not
        // found, the text stays as it is.
        const qsizetype at = text.indexOf(exe);
        if (at >= 0 && !exe.isEmpty())
            text.replace(at, exe.size(), QStringLiteral("ksbcc-cli ") + command);
        io.write(text.toUtf8());
        return ExitOk;
    }
    // The counts are checked only after help, so --help works without arguments; both failures
    // return ExitError (2).
    const qsizetype n = parser.positionalArguments().size();
    if (n < minPositional)
        return io.fail(command + QStringLiteral(": missing arguments (see --help)"));
    if (n > maxPositional)
        return io.fail(command + QStringLiteral(": too many arguments (see --help)"));
    return std::nullopt;
}

bool wantsJson(const QCommandLineParser &parser)
{
    return parser.isSet(QStringLiteral("json"));
}

} // namespace ksbcc::cli
