#include "app/format_views/rich/glyphs/doc_glyphs.h"

#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

QString doc_glyph_path(DocGlyph glyph) {
    switch (glyph) {
    case DocGlyph::Bold:
        return QStringLiteral("<path d='M7 5h6a3.5 3.5 0 0 1 0 7H7z'/><path d='M7 12h7a3.5 3.5 0 0 1 0 7H7z'/>");
    case DocGlyph::Italic:
        return QStringLiteral("<path d='M10 5h7'/><path d='M7 19h7'/><path d='M14 5l-4 14'/>");
    case DocGlyph::Underline:
        return QStringLiteral("<path d='M7 5v6a5 5 0 0 0 10 0V5'/><path d='M5 21h14'/>");
    case DocGlyph::Strikethrough:
        return QStringLiteral(
            "<path d='M5 12h14'/><path d='M8 8a3.5 3.5 0 0 1 6-1.5'/><path d='M8.5 16A3.5 3.5 0 0 0 15 14.5'/>");
    case DocGlyph::BulletList:
        return QStringLiteral(
            "<path d='M9 6h11'/><path d='M9 12h11'/><path d='M9 18h11'/><path d='M4.5 6h.01'/>"
            "<path d='M4.5 12h.01'/><path d='M4.5 18h.01'/>");
    case DocGlyph::NumberedList:
        return QStringLiteral(
            "<path d='M10 6h10'/><path d='M10 12h10'/><path d='M10 18h10'/><path d='M4 5l1-.5V9'/>"
            "<path d='M3.5 9h2'/><path d='M3.5 15.5c0-.8 1.8-.9 1.8.2 0 .7-1.8 1.3-1.8 2.3h2'/>");
    case DocGlyph::AlignLeft:
        return QStringLiteral("<path d='M4 6h16'/><path d='M4 12h10'/><path d='M4 18h13'/>");
    case DocGlyph::AlignCenter:
        return QStringLiteral("<path d='M4 6h16'/><path d='M7 12h10'/><path d='M5 18h14'/>");
    case DocGlyph::AlignRight:
        return QStringLiteral("<path d='M4 6h16'/><path d='M10 12h10'/><path d='M7 18h13'/>");
    case DocGlyph::Justify:
        return QStringLiteral("<path d='M4 6h16'/><path d='M4 12h16'/><path d='M4 18h16'/>");
    case DocGlyph::Link:
        return QStringLiteral(
            "<path d='M9 13a4 4 0 0 0 5.7.3l2-2a4 4 0 0 0-5.7-5.7l-1 1'/>"
            "<path d='M15 11a4 4 0 0 0-5.7-.3l-2 2a4 4 0 0 0 5.7 5.7l1-1'/>");
    case DocGlyph::Image:
        return QStringLiteral(
            "<path d='M4 5h16v14H4z'/><path d='M9 11a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 3z'/>"
            "<path d='M4 16l5-4 4 3 3-3 4 4'/>");
    case DocGlyph::Chevron:
        return QStringLiteral("<path d='M6 9l6 6 6-6'/>");
    }
    return {};
}

QIcon doc_icon(DocGlyph glyph, const QColor& color, int size) {
    const QString path = doc_glyph_path(glyph);
    return path.isEmpty() ? QIcon() : vector_icon(path, color, size);
}

}  // namespace zun_app
