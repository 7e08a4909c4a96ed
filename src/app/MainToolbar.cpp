/*
 * Fills the two keyed tool bars. The main bar gets checkable panel toggles, plain refresh and
 * password buttons, and drop-downs whose entries are added under their button's key. The server
 * bar gets three plain buttons. Both builders first remove all buttons, so calling one again
 * rebuilds its bar instead of adding duplicates. Other code looks buttons and entries up by the
 * keys given here.
 */
#include "app/MainToolbar.h"

#include "support/Translate.h"

namespace ksbcc {

void buildMainToolbar(KeyedToolbar &bar)
{
    using S = KeyedToolbar::Style;
    // Button captions are translated with the tool bar hint, while drop-down entries use the plain
    // translation.
    const auto caption = [](const char *text) { return Translate(QString::fromLatin1(text), kToolbarHint); };
    const auto entry = [](const char *text) { return Translate(QString::fromLatin1(text)); };

    bar.removeAllButtons();
    bar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar.setIconSize(QSize(24, 24));
    bar.addButton(QStringLiteral("servers"), caption("Servers"), S::Check, QStringLiteral("servers"), true);
    bar.addButton(QStringLiteral("cams"), caption("See Cameras"), S::Check, QStringLiteral("camera"), true);
    bar.addSeparator();
    bar.addButton(QStringLiteral("refresh"), caption("Refresh"), S::Plain, QStringLiteral("refresh"));
    bar.addSeparator();
    // The Video Windows drop-down gets no entries here, unlike Arrange and Help.
    bar.addButton(QStringLiteral("savwin"), caption("Video Windows"), S::DropDown, QStringLiteral("camera"));
    bar.addSeparator();
    bar.addButton(QStringLiteral("tile"), caption("Arrange"), S::DropDown, QStringLiteral("windows"));
    bar.addEntry(QStringLiteral("tile"), QStringLiteral("tileh"), entry("Tile Horizontal"));
    bar.addEntry(QStringLiteral("tile"), QStringLiteral("tilev"), entry("Tile Vertical"));
    bar.addEntry(QStringLiteral("tile"), QStringLiteral("cascade"), entry("Cascade"));
    bar.addSeparator();
    bar.addButton(QStringLiteral("pwd"), caption("Password"), S::Plain, QStringLiteral("users"));
    bar.addSeparator();
    bar.addButton(QStringLiteral("help"), caption("Help"), S::DropDown, QStringLiteral("help"));
    bar.addEntry(QStringLiteral("help"), QStringLiteral("about"), entry("About..."));
    bar.addEntry(QStringLiteral("help"), QStringLiteral("sep"), QStringLiteral("-"));
    bar.addEntry(QStringLiteral("help"), QStringLiteral("guide"), entry("Operator's guide"));
}

void buildServerToolbar(KeyedToolbar &bar)
{
    using S = KeyedToolbar::Style;
    bar.removeAllButtons();
    // The server bar shows text beside 16-pixel icons, smaller than the main bar's 24-pixel icons
    // with text under them.
    bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar.setIconSize(QSize(16, 16));
    bar.addButton(QStringLiteral("add"), Translate(QStringLiteral("Add server"), kToolbarHint), S::Plain,
                  QStringLiteral("server"));
    bar.addButton(QStringLiteral("edit"), Translate(QStringLiteral("Edit server"), kToolbarHint), S::Plain,
                  QStringLiteral("server"));
    bar.addButton(QStringLiteral("remove"), Translate(QStringLiteral("Remove"), kToolbarHint), S::Plain,
                  QStringLiteral("server"));
}

} // namespace ksbcc
