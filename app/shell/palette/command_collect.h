// The command palette's commands, collected from a window's menu bar: every
// enabled, visible item of every menu and submenu, with the palette's own
// item left out.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

#include "app/shell/palette/command.h"

class QMenuBar;

namespace zun_app {

// The object name of the palette's own menu item, never listed.
inline constexpr char kCommandPaletteActionName[] = "commandPalette";

QList<Command> collect_commands(QMenuBar* bar);

// The text without mnemonic marks: "&&" becomes "&", a lone "&" goes.
QString strip_mnemonics(const QString& text);

// The icon of an action by its object name and that of the menu holding it.
CommandGlyph glyph_for(const QString& action_name, const QString& menu_name);

// The glyph's stroke drawing (empty for an unknown value).
QString command_glyph_svg(CommandGlyph glyph);
QIcon command_icon(CommandGlyph glyph, const QColor& color, int size);

}  // namespace zun_app
