#include "app/text_view/measure/cell_snap_cache.h"

#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/text_view/measure/cluster_advances.h"
#include "app/text_view/measure/utf16_clusters.h"
#include "editor/layout/cell_width.h"

namespace zun_app {

bool CellSnapCache::all_known_flat(const QString& text) const {
    for (const QChar unit : text)
        if (unit.unicode() >= 128 && !flat_chars_.contains(unit.unicode())) return false;
    return true;
}

namespace {

// For each cluster: it belongs to a right-to-left run, being of a
// right-to-left script, or a blank, punctuation mark or digit that the
// bidirectional order draws inside such a run: between two right-to-left
// clusters, or digits (with the blanks and marks before them) following one.
// Their cursor positions follow the run's visual order, so their widths are
// the run's measured ones and never snapped to cells.
std::vector<bool> right_to_left_runs(const QString& text, const std::vector<int>& bounds) {
    const size_t n = bounds.empty() ? 0 : bounds.size() - 1;
    std::vector<bool> rtl(n, false);
    std::vector<bool> weak(n, false);
    std::vector<bool> digit(n, false);
    bool any = false;
    for (size_t k = 0; k < n; ++k) {
        const QByteArray utf8 = text.mid(bounds[k], bounds[k + 1] - bounds[k]).toUtf8();
        rtl[k] = editor::layout::is_right_to_left_cluster(std::string_view(utf8.constData(), size_t(utf8.size())));
        any = any || rtl[k];
        const QChar first = text[bounds[k]];
        digit[k] = first.isDigit();
        weak[k] = digit[k] || first.isSpace() || first.isPunct() || first.isSymbol();
    }
    if (!any) return rtl;
    std::vector<bool> runs = rtl;
    for (size_t k = 0; k < n;) {
        if (!weak[k]) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < n && weak[end]) ++end;
        if (k > 0 && rtl[k - 1]) {
            // Up to the next right-to-left cluster all of it; else up to
            // the last digit.
            size_t last = end;
            if (end >= n || !rtl[end]) {
                last = k;
                for (size_t j = k; j < end; ++j)
                    if (digit[j]) last = j + 1;
            }
            std::fill(runs.begin() + long(k), runs.begin() + long(last), true);
        }
        k = end;
    }
    return runs;
}

}  // namespace

QList<QTextLayout::FormatRange> CellSnapCache::formats(const QString& text, const QFont& font, double cell_width,
                                                       const QList<QTextLayout::FormatRange>& base) {
    QList<QTextLayout::FormatRange> ranges;
    if (cell_width <= 0 || text.isEmpty()) return ranges;
    // A paragraph whose first strong letter is right-to-left is ordered
    // from the right as a whole: the left-to-right and neutral pieces
    // between its words have no cursor positions that measure them one by
    // one, so the paragraph is drawn as Qt lays it out, with no snapping.
    if (text.isRightToLeft()) return ranges;
    if (!valid_ || !(font_ == font)) {
        font_ = font;
        valid_ = true;
        flat_chars_.clear();
    }
    if (all_known_flat(text)) return ranges;

    const std::vector<int> bounds = grapheme_boundaries(text);
    const std::vector<double> advances = cluster_advances(text, font, bounds, base);
    const std::vector<bool> in_rtl = right_to_left_runs(text, bounds);
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        // Right-to-left runs keep their shaped advances, as the layout does.
        if (in_rtl[k]) continue;
        const int a = bounds[k];
        const int b = bounds[k + 1];
        if (b - a == 1 && text[a] == u'\t') continue;
        const double measured = advances[k];
        const QByteArray utf8 = text.mid(a, b - a).toUtf8();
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
