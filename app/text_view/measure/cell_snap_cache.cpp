#include "app/text_view/measure/cell_snap_cache.h"

#include <QTextCharFormat>

#include <cmath>

#include "app/text_view/measure/cluster_advances.h"
#include "app/text_view/measure/utf16_clusters.h"
#include "editor/layout/cell_width.h"

namespace zun_app {

bool CellSnapCache::all_known_flat(const QString& text) const {
    for (const QChar unit : text)
        if (unit.unicode() >= 128 && !flat_chars_.contains(unit.unicode())) return false;
    return true;
}

QList<QTextLayout::FormatRange> CellSnapCache::formats(const QString& text, const QFont& font, double cell_width) {
    QList<QTextLayout::FormatRange> ranges;
    if (cell_width <= 0 || text.isEmpty()) return ranges;
    if (!valid_ || !(font_ == font)) {
        font_ = font;
        valid_ = true;
        flat_chars_.clear();
    }
    if (all_known_flat(text)) return ranges;

    const std::vector<int> bounds = grapheme_boundaries(text);
    const std::vector<double> advances = cluster_advances(text, font, bounds, {});
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const int a = bounds[k];
        const int b = bounds[k + 1];
        if (b - a == 1 && text[a] == u'\t') continue;
        const double measured = advances[k];
        const QByteArray utf8 = text.mid(a, b - a).toUtf8();
        // Right-to-left text keeps its shaped advances, as the layout does.
        if (editor::layout::is_right_to_left_cluster(std::string_view(utf8.constData(), size_t(utf8.size())))) continue;
        const int cells = editor::layout::cells_for_cluster(std::string_view(utf8.constData(), size_t(utf8.size())));
        const double delta = cells * cell_width - measured;
        if (std::abs(delta) < 0.01) {
            const QChar unit = text[a];
            if (b - a == 1 && !unit.isMark() && !unit.isSurrogate() && flat_chars_.size() < kFlatLimit)
                flat_chars_.insert(unit.unicode());
            continue;
        }
        QTextLayout::FormatRange range;
        range.start = a;
        range.length = b - a;
        range.format.setProperty(QTextFormat::FontLetterSpacingType, int(QFont::AbsoluteSpacing));
        range.format.setProperty(QTextFormat::FontLetterSpacing, delta);
        ranges.append(range);
    }
    return ranges;
}

}  // namespace zun_app
