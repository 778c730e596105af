// The stroke icons of the rich-document toolbar, drawn on a 24 x 24 canvas;
// the dialogs and the link popover draw from the same set.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zun_app {

enum class DocGlyph : int {
    Bold = 0,
    Italic = 1,
    Underline = 2,
    Strikethrough = 3,
    BulletList = 4,
    NumberedList = 5,
    AlignLeft = 6,
    AlignCenter = 7,
    AlignRight = 8,
    Justify = 9,
    Link = 10,
    Image = 11,
    Chevron = 12,  // pointing down
};

// The glyph's SVG path data; empty for a value that names none.
QString doc_glyph_path(DocGlyph glyph);
// The glyph as a stroke icon in `color`, `size` pixels square; an empty
// icon for a value that names none.
QIcon doc_icon(DocGlyph glyph, const QColor& color, int size);

}  // namespace zun_app
