// The small stroke glyphs of the find bar, the find-in-files panel and the
// scan status segment, drawn in any colour and size.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zun_app {

enum class FindGlyph : int {
    ArrowUp = 0,
    ArrowDown = 1,
    Cross = 2,
    Chevron = 3,
    Return = 4,
    DashedBox = 5,
    Box = 6,
    Folder = 7,
    Lock = 8,
    Plus = 9,
    Clock = 10,
    ArrowsIn = 11,
    ArrowsOut = 12,
    SplitPanel = 13,
};

inline constexpr int kFindGlyphCount = 14;

// The glyph's SVG elements on a 24 x 24 canvas; empty for a value outside
// the enumeration.
QString find_glyph_body(FindGlyph glyph);

// The glyph stroked in `color` (its alpha as the stroke's opacity), `size`
// device-independent pixels square; a value outside the enumeration gives an
// icon with nothing drawn.
QIcon find_icon(FindGlyph glyph, const QColor& color, int size);

}  // namespace zun_app
