// The small coloured marks that stand for a file's type wherever files are
// listed (tabs, trees, search results, recent menus): a glyph of the built-in
// symbol font in the colour of the extension's group, or a cube for a
// project file. Extensions are compared in lower case, without the dot.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "app/settings_themes/themes/theme_mode.h"
#include "app/settings_themes/themes/theme_tokens.h"

namespace zun_app {

// The extension of project files.
inline constexpr char kProjectExtension[] = "zunproject";

// The built-in colour of the extension's group for the mode.
QColor file_dot_color(const QString& ext, ThemeMode mode);
// The theme's fileDots colour of the group when it is valid, else the
// built-in one.
QColor file_dot_color(const QString& ext, ThemeMode mode, const ThemeTokens& tokens);
// file_dot_color with the current theme's tokens.
QColor tab_dot_color(const QString& ext, ThemeMode mode);

// One character of the symbol font: the extension's glyph, or U+E64E.
QString file_type_glyph(const QString& ext);

// An outlined cube scaled into `rect`, stroked in `color`.
void draw_project_mark(QPainter& painter, const QRectF& rect, const QColor& color);

// The mark of `ext` in a cell 12 pixels wide whose left edge is x and whose
// vertical centre is y; the painter's state is restored afterwards.
void draw_file_type_mark(QPainter& painter, int x, int y, const QString& ext, ThemeMode mode,
                         const ThemeTokens& tokens);

}  // namespace zun_app
