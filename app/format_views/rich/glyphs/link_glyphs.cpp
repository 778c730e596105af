#include "app/format_views/rich/glyphs/link_glyphs.h"

#include "app/format_views/rich/glyphs/doc_glyphs.h"
#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

QString link_glyph_path(LinkGlyph glyph) {
    switch (glyph) {
    case LinkGlyph::Link:
        return doc_glyph_path(DocGlyph::Link);
    case LinkGlyph::OpenExternal:
        return QStringLiteral("<path d='M14 4h6v6'/><path d='M20 4l-9 9'/><path d='M18 13v6H5V6h6'/>");
    case LinkGlyph::Copy:
        return QStringLiteral("<path d='M9 9h11v11H9z'/><path d='M5 15H4V4h11v1'/>");
    case LinkGlyph::BreakLink:
        return doc_glyph_path(DocGlyph::Link) + QStringLiteral("<path d='M4 4l16 16'/>");
    }
    return {};
}

QIcon link_icon(LinkGlyph glyph, const QColor& color, int size) {
    const QString path = link_glyph_path(glyph);
    return path.isEmpty() ? QIcon() : vector_icon(path, color, size);
}

}  // namespace zun_app
