// The stroke icons of the zoom control and menu, drawn on a 24 x 24 canvas.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zun_app {

enum class ZoomGlyph : int {
    Minus = 0,
    Plus = 1,
    ChevronDown = 2,
    CheckMark = 3,
    Magnifier = 4,
    FitWidth = 5,
    FitPage = 6,
};

// The glyph's SVG path data; empty for a value that names none.
QString zoom_glyph_path(ZoomGlyph glyph);
// The glyph as a stroke icon in `color`, `size` pixels square.
QIcon zoom_icon(ZoomGlyph glyph, const QColor& color, int size);

}  // namespace zun_app
