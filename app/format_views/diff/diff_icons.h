// The line icons of the diff tab and the small outlined icon button its top
// bar and hunk bands draw. Icons are stroke drawings on a 24 x 24 canvas,
// rendered in a theme colour; a rendered icon is kept for later frames.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include "app/settings_themes/themes/theme_tokens.h"

class QPainter;

namespace zun_app {

enum class BtnState { Normal = 0, Hover = 1, Disabled = 2 };

// "<path d='…'/>" for each path-data string, in order.
QString icon_body(const QStringList& paths);

extern const QString kGitIcon;         // branch
extern const QString kHistoryIcon;     // clock with a back arrow
extern const QString kStageInIcon;     // arrow down into a tray
extern const QString kUnstageOutIcon;  // arrow up out of a tray
extern const QString kTrashIcon;
extern const QString kWarnIcon;  // warning triangle

// Paints `body` in `color` at `size` pixels, centred in `target` (halves
// toward zero), as vector_icon renders it.
void paint_diff_icon(QPainter& painter, const QRect& target, const QString& body, const QColor& color, int size);

// The 28 x 22 button at (x, y): outline, hover fill and icon by state;
// returns its rectangle.
QRect paint_icon_button(QPainter& painter, const ThemeTokens& tokens, const QString& body, int x, int y,
                        bool destructive, BtnState state);

// The rectangle paint_icon_button(…, x, y, …) covers.
inline QRect icon_button_rect(int x, int y) { return QRect(x, y, 28, 22); }

}  // namespace zun_app
