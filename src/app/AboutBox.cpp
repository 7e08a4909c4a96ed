/*
 * The modal about box. It shows the splash picture from the program folder, or the built-in
 * drawing when that file is missing or will not load. Below the picture sit plain-text credits,
 * the program version and the licence line, and an OK button that accepts the dialog.
 */
#include "app/AboutBox.h"

#include "app/BuiltinPictures.h"
#include "support/Paths.h"
#include "support/Translate.h"
#include "support/Version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksbcc {

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("whelp"));
    setWindowTitle(Translate(QStringLiteral("About...")));
    setModal(true);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    // pictureOrFallback returns the built-in drawing both when the file is absent and when its
    // bytes do not decode as an image.
    logo->setPixmap(pictureOrFallback(AppFolder() + QStringLiteral("splash/splash.bmp"), builtinSplashPicture()));

    auto *info = new QLabel(this);
    info->setObjectName(QStringLiteral("info"));
    // Plain text shows the translated strings exactly as written, never read as rich-text markup.
    info->setTextFormat(Qt::PlainText);
    info->setText(Translate(QStringLiteral("Created and Programmed by:")) + QStringLiteral("\nKelvarok Sorbelin team\n\n")
                  + Translate(QStringLiteral("Internet:")) + QStringLiteral("\nwww.kelvarok.example\n\n")
                  + programVersionText() + QStringLiteral("\n\n") + Translate(QStringLiteral("Licence:"))
                  + QLatin1Char('\n')
                  + Translate(QStringLiteral("GNU General Public License, version 3 or later (GPL-3.0-or-later), without any warranty")));

    auto *ok = new QPushButton(Translate(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // As the default button, OK accepts the dialog when Enter is pressed.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addSpacing(6);
    layout->addWidget(info);
    layout->addLayout(buttons);
    // The box fits the picture and text exactly and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace ksbcc
