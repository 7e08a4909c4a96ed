/*
 * Lists the folders where the operator's guide may be and picks the first readable guide among
 * them. Within each folder an HTML guide wins over a Markdown one.
 */
#include "support/GuideLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ksbcc {

QStringList operatorsGuideFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    QStringList folders{program + QStringLiteral("/../share/doc/ksbcc"), program + QStringLiteral("/../docs")};
#ifdef KSBCC_DOC_DIR
    folders << QStringLiteral(KSBCC_DOC_DIR);
#endif
    // Paths are cleaned before removeDuplicates so that one folder spelled two ways, such as the
    // build's install folder and a "/../" path, is kept only once.
    for (QString &folder : folders)
        folder = QDir::cleanPath(folder);
    folders.removeDuplicates();
    return folders;
}

QString findOperatorsGuide(const QStringList &folders)
{
    for (const QString &folder : folders) {
        for (const QString &name : {QStringLiteral("guide.html"), QStringLiteral("guide.md")}) {
            const QFileInfo file(QDir(folder).filePath(name));
            if (file.isFile() && file.isReadable())
                return file.absoluteFilePath();
        }
    }
    return QString();
}

} // namespace ksbcc
