// Colour texts of theme documents and style sheets: the one grammar every
// theme document uses, and the one writer of rgba() text for style sheets.
#pragma once

#include <QColor>
#include <QString>

namespace zun_app {

// Reads a colour text: "#" followed by 3, 6, 8 (alpha first), 9 or 12
// hexadecimal digits, or "rgb(r,g,b)" / "rgba(r,g,b[,a])" with channels
// 0..255 and an unsigned decimal alpha fraction (clamped to 1). Leading and
// trailing white space is ignored; colour names are not accepted. Gives an
// invalid colour for anything else.
QColor parse_css_color(const QString& text);

// "rgba(r,g,b,a)" with the 8-bit red, green and blue and the alpha fraction
// in fixed notation with three decimals (from alphaF(), so an alpha set as
// 0.1 reads back as 0.100). An invalid colour writes rgba(0,0,0,1.000).
QString css_rgba(const QColor& color);

}  // namespace zun_app
