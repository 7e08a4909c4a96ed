#pragma once

#include <QString>
#include <QStringList>

namespace ksbcc {

// Lines of a plain-text file (window sets, old viewer files) read the way the program has always
// read them: one field per line, leading blanks skipped, the field ending at a comma or the end of
// the line, and a field that begins with a double quote running to the next double quote.
// Lines end in CR LF; a lone LF or CR also ends a line, so files edited on Linux read the same.
// A text that ends with a line break has no empty line after it. At most maxLines are returned.
QStringList plainTextLines(const QString &text, qsizetype maxLines);

} // namespace ksbcc
