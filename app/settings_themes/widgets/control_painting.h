// What the hand-painted settings controls share: the active tokens, pixel
// fonts, the 1-px outline, the mouse x in whole pixels, value clamping and
// the glyph painter. Each control reads colours and the radius at paint
// time, so a theme change only needs a repaint.
#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QString>

#include "app/settings_themes/themes/theme_tokens.h"

class QMouseEvent;
class QPainter;
class QWidget;

namespace zun_app {

// Opacity of a dimmed control.
inline constexpr qreal kDimmedOpacity = 0.45;

const ThemeTokens& active_tokens();

// Whether the active theme is Slate or a plug-in theme based on it.
bool slate_base();

// A default font at `pixel_size` with `weight`.
QFont pixel_font(int pixel_size, QFont::Weight weight = QFont::Normal);

// A solid pen 1.0 wide.
QPen border_pen(const QColor& color);

// The widget rectangle from (0.5, 0.5), one pixel narrower and lower, so a
// 1-px pen lands on whole pixels.
QRectF outline_rect(const QWidget& widget);

// The theme radius less `less`, at least 0.
int corner_radius(int less);

// The event's x rounded to the nearest pixel, halves away from zero.
int mouse_x(const QMouseEvent* event);

// Below `minimum` gives `minimum`, else above `maximum` gives `maximum`.
int clamp_value(long long value, int minimum, int maximum);

// Pointing-hand cursor and a repaint on every theme change.
void init_painted_control(QWidget* control);

// The cursor of a dimmed (arrow) or live (pointing hand) control, and a
// repaint for the new look.
void show_dimmed(QWidget* control, bool dimmed);

// Paints vector_icon(body, color, size) into the size x size square centred
// in `target` (integer halves toward zero); a null icon paints nothing.
void paint_glyph(QPainter& painter, const QRect& target, const QString& body, const QColor& color, int size);

}  // namespace zun_app
