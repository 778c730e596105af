#include "app/settings_themes/widgets/find_glyphs.h"

#include <array>

#include "app/settings_themes/widgets/vector_icon.h"

namespace zun_app {

namespace {

// In the order of the enumeration. The dashed box alone sets its own stroke
// width and dash pattern.
constexpr std::array<const char*, kFindGlyphCount> kBodies = {
    "<path d='M12 19V5 M6 11l6-6 6 6'/>",
    "<path d='M12 5v14 M6 13l6 6 6-6'/>",
    "<path d='M6 6l12 12 M18 6L6 18'/>",
    "<path d='M6 9l6 6 6-6'/>",
    "<path d='M4 7h12a3.5 3.5 0 0 1 0 7h-5 M13 11l-2 3 2 3 M4 17h4'/>",
    "<rect x='3.5' y='3.5' width='17' height='17' rx='1.5' stroke-width='1.4' stroke-dasharray='3 2.2'/>",
    "<rect x='3.5' y='6.5' width='17' height='11' rx='1.5'/>",
    "<path d='M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'/>",
    "<rect x='5' y='11' width='14' height='9' rx='2'/><path d='M8 11V8a4 4 0 0 1 8 0v3'/>",
    "<path d='M12 5v14 M5 12h14'/>",
    "<circle cx='12' cy='12' r='9'/><path d='M12 7v5l3 2'/>",
    "<path d='M7 4l5 5 5-5 M7 20l5-5 5 5'/>",
    "<path d='M7 9l5-5 5 5 M7 15l5 5 5-5'/>",
    "<rect x='3.5' y='4.5' width='17' height='15' rx='1.5'/><path d='M3.5 12h17 M7 15.5h7'/>",
};

}  // namespace

QString find_glyph_body(FindGlyph glyph) {
    const int index = static_cast<int>(glyph);
    if (index < 0 || index >= kFindGlyphCount) return QString();
    return QString::fromLatin1(kBodies[static_cast<size_t>(index)]);
}

QIcon find_icon(FindGlyph glyph, const QColor& color, int size) {
    return vector_icon(find_glyph_body(glyph), color, size);
}

}  // namespace zun_app
