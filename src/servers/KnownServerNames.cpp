/*
 * Keeps, for each address and user pair, the name a server last reported, and stores these names
 * as a tab-separated text file with CR LF line ends. read rebuilds the map from such a file, write
 * writes the map back as one line per entry, and setName cleans each field so that every entry
 * stays on a line of its own.
 */
#include "servers/KnownServerNames.h"

#include "support/Files.h"
#include "support/Paths.h"

namespace ksbcc {

namespace {

// TAB can join the two parts because setName passes both through oneField, which keeps TAB out of
// them.
QString keyOf(const QString &address, const QString &user)
{
    return address + u'\t' + user;
}

// A field keeps to its line: no TAB or line break inside it.
QString oneField(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

QString KnownServerNames::defaultPath()
{
    return ConfigFolder() + QStringLiteral("servernames.txt");
}

KnownServerNames KnownServerNames::read(const QString &path)
{
    KnownServerNames names;
    // Splitting on CR LF leaves an empty last piece after the final line end. It has one field, so
    // the test below drops it.
    const QStringList lines = ReadWholeFile(path).split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        // Only lines with exactly three fields and a non-empty address are taken. Malformed lines
        // are skipped and the rest of the file is still read.
        if (fields.size() == 3 && !fields[0].isEmpty())
            names.m_names.insert(keyOf(fields[0], fields[1]), fields[2]);
    }
    return names;
}

bool KnownServerNames::write(const QString &path) const
{
    QString text;
    // The key already holds address TAB user, so each written line has the three fields that read
    // expects.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        text += it.key() + u'\t' + it.value() + QStringLiteral("\r\n");
    return WriteWholeFile(path, text, FileAccess::OwnerOnly);
}

QString KnownServerNames::name(const QString &address, const QString &user) const
{
    return m_names.value(keyOf(address, user));
}

bool KnownServerNames::setName(const QString &address, const QString &user, const QString &name)
{
    const QString key = keyOf(oneField(address), oneField(user));
    const QString value = oneField(name);
    // Setting the same name again changes nothing and returns false, so a caller can skip the
    // write.
    if (m_names.contains(key) && m_names.value(key) == value)
        return false;
    m_names.insert(key, value);
    return true;
}

} // namespace ksbcc
