/*
 * Implements the codes, base64 and urldecode subcommands, each a filter from standard input to
 * standard output. runCodes and runBase64 share runPair, which reads one direction word and picks
 * the encode or decode function; runUrlDecode takes no positional argument. All three end in
 * convert, which reads at most kMaxInputBytes of standard input, turns the bytes into a QString
 * with fromSingleByte and applies the chosen function. It then writes the result either as a JSON
 * object with a result key or as bytes through toSingleByte.
 */
#include "TextCommands.h"

#include "protocol/Encodings.h"
#include "support/Codepage.h"

#include <QFile>
#include <QJsonObject>

#include <cstdio>
#include <functional>

namespace ksbcc::cli {

namespace {

// Reading one byte past this limit is how convert tells an input of exactly 64 MiB, which is
// accepted, from a larger one, which is refused.
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;

using Conversion = std::function<QString(const QString &)>;

// Reads standard input as single-byte text, converts it and writes the result's bytes.
int convert(CliContext &io, const QCommandLineParser &parser, const QString &command, const Conversion &fn)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return io.fail(command + QStringLiteral(": cannot read standard input"));
    // At most kMaxInputBytes + 1 bytes are read, so a size above the limit proves the input was
    // too large without reading the rest of it.
    const QByteArray input = in.read(kMaxInputBytes + 1);
    if (input.size() > kMaxInputBytes)
        return io.fail(command + QStringLiteral(": input larger than 64 MiB"));
    const QString result = fn(fromSingleByte(input));
    // The output format comes from the parser the caller already ran, so convert must be given
    // that parsed parser, not the raw arguments.
    if (wantsJson(parser))
        io.writeJson(QJsonObject{{QStringLiteral("result"), result}});
    else
        io.write(toSingleByte(result));
    return ExitOk;
}

int runPair(CliContext &io, const QStringList &args, const QString &name, const QString &description,
            const Conversion &encode, const Conversion &decode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    // The usage line shows the two words; the list, a name short enough for its column.
    parser.addPositionalArgument(QStringLiteral("direction"), QStringLiteral("\"encode\" or \"decode\"."),
                                 QStringLiteral("encode|decode"));
    // QCommandLineParser treats the first entry as the program name and skips it, so the copy
    // keeps that slot and puts the subcommand name in it.
    QStringList sub = args;
    sub[0] = name;
    // A set optional is the exit code to stop with; only an empty one lets the command go on to
    // read the direction.
    if (auto stop = parseSubcommand(io, parser, sub, 1, 1))
        return *stop;
    const QString direction = parser.positionalArguments().first();
    if (direction == u"encode")
        return convert(io, parser, name + QStringLiteral(" encode"), encode);
    if (direction == u"decode")
        return convert(io, parser, name + QStringLiteral(" decode"), decode);
    // The comparison is exact, so any other word is refused here, including a differently cased
    // one such as Encode.
    return io.fail(name + QStringLiteral(": unknown direction \"") + direction + QStringLiteral("\" (encode or decode)"));
}

} // namespace

int runCodes(CliContext &io, const QStringList &args)
{
    return runPair(io, args, QStringLiteral("codes"),
                   QStringLiteral("Converts standard input to three-digit byte codes (encode) or back (decode).\n"
                                  "Input and output are single-byte text; nothing is added to the output."),
                   TextToCodes, CodesToText);
}

int runBase64(CliContext &io, const QStringList &args)
{
    return runPair(io, args, QStringLiteral("base64"),
                   QStringLiteral("Converts standard input to base64 (encode) or back (decode), as the program\n"
                                  "does for viewer files and passwords. Nothing is added to the output."),
                   Base64Encode, Base64Decode);
}

int runUrlDecode(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Undoes \"+\" and \"%hh\" escapes of standard input. Nothing is added to the output."));
    QStringList sub = args;
    sub[0] = QStringLiteral("urldecode");
    if (auto stop = parseSubcommand(io, parser, sub, 0, 0))
        return *stop;
    return convert(io, parser, QStringLiteral("urldecode"), UrlDecode);
}

} // namespace ksbcc::cli
