#include "app/text_view/qt_grapheme_segmenter.h"

#include <QTextBoundaryFinder>

#include "app/text_view/utf16_clusters.h"

namespace zun_app {

void QtGraphemeSegmenter::segment(std::string_view text, std::vector<editor::layout::GraphemeInfo>& out) const {
    if (text.empty()) return;
    const Utf16Text utf16 = to_utf16_keeping_offsets(text);
    const std::vector<int> bounds = grapheme_boundaries(utf16.text);
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, utf16.text);
    const int units = static_cast<int>(utf16.text.size());
    out.reserve(out.size() + bounds.size() - 1);
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const int a = bounds[k];
        const int b = bounds[k + 1];
        editor::layout::GraphemeInfo info;
        info.offset = utf16.byte_of_unit[size_t(a)];
        info.length = utf16.byte_of_unit[size_t(b)] - info.offset;
        if (b < units) {
            lines.setPosition(b);
            info.break_after = (lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity) != 0;
        }
        out.push_back(info);
    }
}

}  // namespace zun_app
