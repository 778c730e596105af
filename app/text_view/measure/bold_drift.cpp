#include "app/text_view/measure/bold_drift.h"

#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

#include "app/text_view/measure/cluster_advances.h"
#include "app/text_view/measure/utf16_clusters.h"

namespace zun_app {

namespace {

constexpr int kBoldWeight = 700;
constexpr double kDriftTolerance = 0.01;

bool is_bold(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::FontWeight) && format.intProperty(QTextFormat::FontWeight) >= kBoldWeight;
}

// Whether a bold range covers a code unit outside ASCII.
bool bold_over_non_ascii(const QString& text, const QList<QTextLayout::FormatRange>& formats) {
    const int size = static_cast<int>(text.size());
    for (const QTextLayout::FormatRange& range : formats) {
        if (!is_bold(range.format)) continue;
        const int from = std::max(0, range.start);
        const int to = std::min(size, range.start + std::max(0, range.length));
        for (int p = from; p < to; ++p)
            if (text[p].unicode() > 127) return true;
    }
    return false;
}

}  // namespace

std::vector<std::pair<int, int>> drifted_bold_clusters(const QString& text, const QFont& font,
                                                       const QList<QTextLayout::FormatRange>& formats) {
    std::vector<std::pair<int, int>> drifted;
    if (!bold_over_non_ascii(text, formats)) return drifted;
    const std::vector<int> bounds = grapheme_boundaries(text);
    if (bounds.size() < 2) return drifted;
    const std::vector<double> plain = cluster_advances(text, font, bounds, {});
    const std::vector<double> formatted = cluster_advances(text, font, bounds, formats);
    if (plain.size() != formatted.size()) return drifted;
    for (size_t k = 0; k < plain.size(); ++k)
        if (std::abs(plain[k] - formatted[k]) > kDriftTolerance) drifted.emplace_back(bounds[k], bounds[k + 1]);
    return drifted;
}

QList<QTextLayout::FormatRange> drop_bold_on(const QList<QTextLayout::FormatRange>& formats,
                                             std::vector<std::pair<int, int>> clusters) {
    if (clusters.empty()) return formats;
    std::sort(clusters.begin(), clusters.end());
    QList<QTextLayout::FormatRange> out;
    out.reserve(formats.size());
    for (const QTextLayout::FormatRange& range : formats) {
        if (!is_bold(range.format) || range.length < 1) {
            out.append(range);
            continue;
        }
        QTextCharFormat light = range.format;
        light.clearProperty(QTextFormat::FontWeight);
        const int end = range.start + range.length;
        int p = range.start;
        for (const auto& [a, b] : clusters) {
            const int lo = std::max(a, p);
            const int hi = std::min(end, b);
            if (lo >= hi) continue;
            if (lo > p) out.append({p, lo - p, range.format});
            out.append({lo, hi - lo, light});
            p = hi;
        }
        if (p < end) out.append({p, end - p, range.format});
    }
    return out;
}

}  // namespace zun_app
