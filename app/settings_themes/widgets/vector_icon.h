// Small line icons drawn from inline SVG path data in a theme colour, sharp
// on high-density screens. Callers keep their own path data; nothing here
// knows an icon by name.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zun_app {

// One svg element in a 24 x 24 view box, unfilled, stroked in `color` (its
// #rrggbb name, its alpha as stroke-opacity with three decimals) 1.6 wide
// with round caps and joins, holding `body` unchanged (a "%" in it stays).
QByteArray stroked_svg_document(const QString& body, const QColor& color);

// A one-pixmap icon of `size` device-independent pixels, rendered at the
// primary screen's pixel ratio but at least 2; null when the SVG is not
// well-formed or not valid. Rendered afresh on every call.
QIcon vector_icon(const QString& body, const QColor& color, int size);

// The pixmap behind vector_icon at an explicit pixel ratio: round(scale x
// size) pixels square with that ratio; null for invalid SVG.
QPixmap render_vector_icon(const QString& body, const QColor& color, int size, qreal scale);

}  // namespace zun_app
