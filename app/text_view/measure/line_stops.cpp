#include "app/text_view/measure/line_stops.h"

#include <algorithm>

#include "app/text_view/measure/cluster_advances.h"

namespace zun_app {

namespace {

// Qt keeps the cursor of a wrapped line within the line's box; a trailing
// blank may hang past it.
double clamp_to_line(const QTextLine& line, double x) {
    return std::clamp(x, 0.0, std::max(0.0, line.x() + line.width()));
}

}  // namespace

LineStops::LineStops(const QString& text, const std::vector<int>& bounds, const QFont& font,
                     const QList<QTextLayout::FormatRange>& formats, double space_advance)
    : text_(text),
      bounds_(bounds),
      font_(font),
      formats_(formats),
      space_advance_(space_advance),
      right_to_left_(has_right_to_left(text)) {}

void LineStops::of_line(const QTextLine& line, std::vector<double>& stop_x, std::vector<int>& stop_unit) {
    stop_x.clear();
    stop_unit.clear();
    if (right_to_left_ || !from_glyph_runs(line, stop_x, stop_unit)) {
        stop_x.clear();
        stop_unit.clear();
        from_advances(line, stop_x, stop_unit);
    }
}

bool LineStops::from_glyph_runs(const QTextLine& line, std::vector<double>& stop_x, std::vector<int>& stop_unit) {
    const int s = line.textStart();
    const int e = s + line.textLength();
    std::vector<double> glyph_x;
    const int covered = glyph_positions(line, QStringView(text_).mid(s, e - s), glyph_x);
    if (covered < 0) return false;
    // Units from u on are the trailing blanks; while they are spaces their
    // positions follow from the space advance.
    const int u = s + covered;
    const bool blanks_are_spaces = std::all_of(text_.cbegin() + u, text_.cbegin() + e, [](QChar c) { return c == u' '; });
    const double x0 = line.cursorToX(s);
    const double end_x = line.cursorToX(e);
    const double glyphs_end = u == e ? end_x : line.cursorToX(u);
    stop_x.push_back(0);
    stop_unit.push_back(s);
    auto next = std::upper_bound(bounds_.begin(), bounds_.end(), s);
    for (int p = s; p < e;) {
        p = next == bounds_.end() ? e : std::min(*next++, e);
        double x;
        if (p == e)
            x = end_x;
        else if (p < u)
            x = glyph_x[size_t(p - s)];
        else if (blanks_are_spaces)
            x = clamp_to_line(line, glyphs_end + (p - u) * space_advance_);
        else
            x = line.cursorToX(p);
        stop_x.push_back(static_cast<double>(x - x0));
        stop_unit.push_back(p);
    }
    return true;
}

void LineStops::from_advances(const QTextLine& line, std::vector<double>& stop_x, std::vector<int>& stop_unit) {
    if (!measured_ && !right_to_left_) {
        advances_ = cluster_advances(text_, font_, bounds_, formats_, &piece_starts_);
        measured_ = true;
    }
    const int s = line.textStart();
    const int e = s + line.textLength();
    const double x0 = line.cursorToX(s);
    stop_x.push_back(0);
    stop_unit.push_back(s);
    size_t k = size_t(std::upper_bound(bounds_.begin(), bounds_.end(), s) - bounds_.begin()) - 1;
    double pen = x0;
    for (int p = s; p < e; ++k) {
        const int next = std::min(bounds_[k + 1], e);
        const bool whole = p == bounds_[k] && next == bounds_[k + 1];
        const bool tab = next - p == 1 && text_[p] == u'\t';
        // Exact answers where a measured width cannot be trusted: after a
        // TAB, on either side of the first cluster of a piece (shaping
        // context was cut there), at the line's end.
        const bool at_cut = (k < piece_starts_.size() && piece_starts_[k]) ||
                            (k + 1 < piece_starts_.size() && piece_starts_[k + 1]);
        if (right_to_left_ || tab || !whole || next == e || at_cut) {
            pen = line.cursorToX(next);
            stop_x.push_back(static_cast<double>(pen - x0));
        } else {
            pen += advances_[k];
            stop_x.push_back(static_cast<double>(clamp_to_line(line, pen) - x0));
        }
        stop_unit.push_back(next);
        p = next;
    }
}

}  // namespace zun_app
