// The stroke icons of links: the link itself and the link popover's actions,
// drawn on a 24 x 24 canvas.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zun_app {

enum class LinkGlyph : int {
    Link = 0,
    OpenExternal = 1,
    Copy = 2,
    BreakLink = 3,
};

// The glyph's SVG path data; empty for a value that names none.
QString link_glyph_path(LinkGlyph glyph);
// The glyph as a stroke icon in `color`, `size` pixels square; an empty
// icon for a value that names none.
QIcon link_icon(LinkGlyph glyph, const QColor& color, int size);

}  // namespace zun_app
