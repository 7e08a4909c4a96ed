/*
 * Finds the operator's guide among the guide folders and opens it with the desktop's default
 * handler for local files. A message box tells the operator when no guide is found or when no
 * program opens it.
 */
#include "app/GuideAction.h"

#include "support/GuideLocation.h"
#include "support/Translate.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

namespace ksbcc {

void openOperatorsGuide(QWidget *parent)
{
    const QString title = Translate(QStringLiteral("Operator's guide"));
    const QString path = findOperatorsGuide(operatorsGuideFolders());
    if (path.isEmpty()) {
        QMessageBox::information(parent, title, Translate(QStringLiteral("The operator's guide is not installed.")));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox box(QMessageBox::Warning, title,
                        Translate(QStringLiteral("No program could open the operator's guide:")) + u' ' + path,
                        QMessageBox::Ok, parent);
        // Plain text, so the path is shown exactly as it is and never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

} // namespace ksbcc
