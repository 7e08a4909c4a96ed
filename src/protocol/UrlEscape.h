#pragma once

#include <QByteArray>
#include <QString>

namespace ksbcc {

// The program puts texts into URLs as they are; this makes the result a valid URL: blanks, "#",
// control characters, characters URLs never hold ("\"", "<", ">", "\\", "^", "`", "{", "|", "}")
// and characters above 127 (as their single byte, "ä" -> "%E4") are escaped, and so is every "%"
// that does not start a valid escape. Everything else ("$", "/", "?", "&", "=", "+", ":", "%41")
// goes as typed.
QByteArray escapeUrlText(const QString &text);

} // namespace ksbcc
