// One frame of the text view's viewport, drawn in layers: background, marked
// and current lines, fills for occurrences, matches and selections, bracket
// outlines, the row text (split around an input-method preedit), whitespace
// and line-break marks, carets, squiggles, collapsed-fold lines and the
// gutter. Only candidate rows that meet the event's rectangle are drawn, and
// paint layouts far from the viewport are dropped in every frame.
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/settings_themes/settings/editor_settings.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_tokens.h"
#include "app/text_view/view/caret_row.h"
#include "app/text_view/editing/caret_steps.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_paint_frame.h"

namespace zun_app {

namespace {

// Lines kept in the paint-layout cache on each side of the candidate rows.
constexpr uint32_t kPaintLayoutMargin = 64;

const QColor kOccurrenceFill(120, 120, 120, 55);

// The row's share of one range, or nothing: from x of its first byte in the
// row to x of its last, one cell wider when the range runs on past what the
// row covers (a selected line break). Only the row's shown bytes are
// measured: a range beyond them is skipped and one running past them ends
// at their edge, out of sight.
void fill_range(const TextView& view, QPainter& painter, const PaintFrame& frame, const PaintRow& row,
                const editor::Range& range, const QColor& color) {
    const std::pair<uint64_t, uint64_t>& shown = row.shown;
    const uint64_t s = row.line_start;
    const uint64_t row_start = s + row.ref.start;
    const uint64_t row_end = s + row.ref.end;
    if (range.end < s + shown.first || range.start > s + shown.second) return;
    const bool last = row.last_of_line();
    // The last row of a line reaches past its line break.
    const uint64_t covered_end = last ? row.line_end : row_end;
    if (range.start >= covered_end || range.end <= row_start) return;
    const uint64_t a = std::max({range.start, row_start, s + shown.first});
    const uint64_t b = std::min({range.end, row_end, s + shown.second});
    const editor::layout::LayoutManager& layout = *view.layout;
    int x0 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, a - s), row.ref.indent);
    int x1 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, std::max(a, b) - s), row.ref.indent);
    // The line break is selected once the range reaches the next line's
    // start; on a wrapped row, once it runs on past the row.
    const bool past = range.end > covered_end || (last && row.has_break() && range.end >= covered_end);
    if (past) x1 += frame.cell;
    if (x1 <= x0) return;
    painter.fillRect(QRect(x0, row.y, x1 - x0, frame.row_height), color);
}

void outline_bracket(const TextView& view, QPainter& painter, const PaintFrame& frame, const PaintRow& row,
                     uint64_t offset) {
    const uint64_t s = row.line_start;
    if (offset < s + row.ref.start || offset >= s + row.ref.end) return;
    const editor::layout::LayoutManager& layout = *view.layout;
    const uint64_t byte = offset - s;
    const int x0 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, byte), row.ref.indent);
    const int x1 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, byte + 1), row.ref.indent) - 2;
    painter.drawRect(QRect(x0, row.y, std::max(0, x1 - x0), frame.row_height - 2));
}

// The line-relative byte range [start, next line start) and content length
// of `line`.
void describe_line(const TextView& view, uint32_t line, PaintRow& row) {
    const editor::PieceTable& table = view.doc->table;
    row.line_start = table.offset_of_line(line);
    row.line_end = table.next_line_start(line);
    row.line_end = std::max(row.line_end, row.line_start);
    row.content_length = view.layout->line_length(line);
}

}  // namespace

void TextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().brush(QPalette::Base));
    if (!doc || row_height < 1) return;

    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const EditorSettings& settings = EditorSettings::instance();
    const editor::PieceTable& table = doc->table;

    // Rows and geometry ---------------------------------------------------------------
    painter.setFont(font());
    PaintFrame frame;
    frame.area = area;
    frame.row_height = row_height;
    frame.first = verticalScrollBar()->value();
    frame.hval = horizontalScrollBar()->value();
    const int rows = (viewport()->height() - 1) / row_height + 2;
    const int64_t total = layout ? int64_t{layout->total_rows()} : 1;
    frame.end = static_cast<int>(std::min<int64_t>(total, int64_t{frame.first} + rows));
    frame.folds = current_fold_view();
    frame.gutter = gutter_width;
    frame.text_width = std::max(0, viewport()->width() - gutter_width);
    frame.primary_line = table.line_at(std::min(carets.primary().head, table.size()));
    if (layout && frame.has_rows()) {
        frame.first_line = layout->row_at(frame.first).line;
        frame.last_line = layout->row_at(frame.end - 1).line;
        frame.bytes_start = table.offset_of_line(frame.first_line);
        frame.bytes_end = table.next_line_start(frame.last_line);
    }
    const QRect text_area(frame.gutter, 0, frame.text_width, viewport()->height());

    painter.save();
    painter.setClipRect(text_area);
    painter.setPen(palette().color(QPalette::Text));

    // Marked line: every row of it, with an accent bar at the left edge.
    if (marked_line >= 0 && layout && frame.has_rows() && static_cast<uint32_t>(marked_line) < table.line_count() &&
        !frame.folds.is_hidden(static_cast<uint32_t>(marked_line))) {
        const auto line = static_cast<uint32_t>(marked_line);
        for (int row = std::max(layout->first_visual_row_of(line), frame.first);
             row < frame.end && layout->row_at(row).line == line; ++row) {
            const int y = frame.y_of(row);
            painter.fillRect(QRect(frame.gutter, y, frame.text_width, row_height), tokens.activeLine);
            painter.fillRect(QRect(frame.gutter, y, 3, row_height), tokens.accent);
        }
    }

    // Current lines: the line of every caret's head.
    frame.current_line_on = settings.currentLineVisible();
    if (frame.current_line_on && layout && frame.has_rows()) {
        std::vector<uint32_t> lines;
        for (const Caret& caret : carets.items) {
            if (caret.head < frame.bytes_start || caret.head > frame.bytes_end) continue;
            lines.push_back(table.line_at(std::min(caret.head, table.size())));
        }
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        for (const uint32_t line : lines) {
            if (frame.folds.is_hidden(line)) continue;
            for (int row = std::max(layout->first_visual_row_of(line), frame.first);
                 row < frame.end && layout->row_at(row).line == line; ++row) {
                if (frame.row_painted(row))
                    painter.fillRect(QRect(frame.gutter, frame.y_of(row), frame.text_width, row_height),
                                     tokens.activeLine);
            }
        }
    }

    // What the rows need ---------------------------------------------------------------
    for (const Caret& caret : carets.items) {
        if (!caret.has_selection()) continue;
        const editor::Range range{caret.start(), caret.end()};
        if (range.start < frame.bytes_end && range.end > frame.bytes_start) frame.selections.push_back(range);
    }
    // The ranges to fill that meet the shown bytes, in the order they are drawn.
    std::vector<std::pair<editor::Range, QColor>> fills;
    const auto add_fill = [&](const editor::Range& range, const QColor& color) {
        if (range.start < range.end && range.start < frame.bytes_end && range.end > frame.bytes_start)
            fills.emplace_back(range, color);
    };
    for (const editor::Range& range : word_occurrences) add_fill(range, kOccurrenceFill);
    const QColor match_color = match_fill(false);
    const QColor current_color = match_fill(true);
    for (size_t k = 0; k < search_matches.size(); ++k)
        add_fill(search_matches[k], current_match == k ? current_color : match_color);
    const QColor highlight = palette().color(QPalette::Highlight);
    for (const editor::Range& range : frame.selections) add_fill(range, highlight);
    const std::optional<std::pair<uint64_t, uint64_t>> brackets = bracket_match_at_caret();
    frame.cell = measurer ? static_cast<int>(measurer->space_advance()) : char_width;
    frame.font_height = QFontMetricsF(font()).height();
    const bool eol_marks_on = settings.eolMarkersVisible();
    const EditorSettings::WhitespaceMode whitespace = settings.whitespaceMode();
    const int caret_px = settings.caretWidth();
    caret_width = caret_px;
    const bool whitespace_on = whitespace == EditorSettings::WhitespaceMode::All ||
                               (whitespace == EditorSettings::WhitespaceMode::Selection && !frame.selections.empty());
    const MarkStyle marks = mark_style(*this, tokens.gutter);

    std::optional<std::pair<int, int>> preedit_spot;
    int preedit_px = 0;
    if (!preedit.isEmpty()) {
        preedit_spot = caret_spot(carets.primary(), frame.folds);
        if (preedit_spot) preedit_px = preedit_width(static_cast<int>(preedit.size()));
    }

    // Rows -------------------------------------------------------------------------------
    bool widened = false;
    const QPen bracket_pen(tokens.accent, 1);
    for (int k = frame.first; layout && k < frame.end; ++k) {
        if (!frame.row_painted(k)) continue;
        PaintRow row;
        row.ref = layout->row_at(k);
        row.y = frame.y_of(k);
        describe_line(*this, row.ref.line, row);
        const bool preedit_here = preedit_spot && preedit_spot->first == k;
        if (preedit_here) {
            row.preedit_shift = preedit_px;
            row.preedit_from = snap_out_of_crlf(table, std::min(carets.primary().head, table.size()));
        }

        if (!fills.empty() || whitespace_on) row.shown = shown_bytes(*this, frame, row);
        for (const auto& [range, color] : fills) fill_range(*this, painter, frame, row, range, color);

        if (brackets) {
            painter.save();
            painter.setPen(bracket_pen);
            painter.setBrush(Qt::NoBrush);
            outline_bracket(*this, painter, frame, row, brackets->first);
            outline_bracket(*this, painter, frame, row, brackets->second);
            painter.restore();
        }

        const std::vector<EditorTokenSpan>* bucket = nullptr;
        if (row.ref.line >= spans_first_line && row.ref.line - spans_first_line < line_spans.size())
            bucket = &line_spans[row.ref.line - spans_first_line];
        if (preedit_here) {
            const int spot_x = preedit_spot->second;
            painter.save();
            painter.setClipRect(QRect(frame.gutter, row.y, std::max(0, spot_x - frame.gutter), row_height),
                                Qt::IntersectClip);
            draw_row_text(painter, row.ref, bucket, row.y, frame.gutter, frame.hval);
            painter.restore();
            painter.save();
            painter.setClipRect(
                QRect(spot_x + preedit_px, row.y, std::max(0, text_area.right() + 1 - spot_x - preedit_px), row_height),
                Qt::IntersectClip);
            draw_row_text(painter, row.ref, bucket, row.y, frame.gutter + preedit_px, frame.hval);
            painter.restore();
            draw_preedit(painter, spot_x, row.y, tokens);
        } else {
            draw_row_text(painter, row.ref, bucket, row.y, frame.gutter, frame.hval);
        }

        if (whitespace_on)
            paint_whitespace_marks(*this, painter, frame, row, marks,
                                   whitespace == EditorSettings::WhitespaceMode::Selection);
        if (eol_marks_on && row.last_of_line() && row.has_break())
            paint_line_break_mark(*this, painter, frame, row, marks);

        const int row_width = saturated_px(layout->row_extent(row.ref.line, row.ref.sub_row) + row.ref.indent);
        if (row_width > widest_row) {
            widest_row = row_width;
            widened = true;
        }
    }

    // Paint layouts far from the candidate rows go.
    if (!paint_layouts.empty() && layout && frame.has_rows()) {
        const uint32_t keep_from = frame.first_line > kPaintLayoutMargin ? frame.first_line - kPaintLayoutMargin : 0;
        const uint64_t keep_to = uint64_t{frame.last_line} + kPaintLayoutMargin;
        std::erase_if(paint_layouts,
                      [&](const auto& entry) { return entry.first < keep_from || entry.first > keep_to; });
    }

    // Carets.
    if (caret_visible && layout && frame.has_rows()) {
        for (size_t k = 0; k < carets.items.size(); ++k) {
            const Caret& caret = carets.items[k];
            if (caret.head < frame.bytes_start || caret.head > frame.bytes_end) continue;
            const std::optional<std::pair<int, int>> spot = caret_spot(caret, frame.folds);
            if (!spot || !frame.row_painted(spot->first)) continue;
            int x = spot->second;
            if (k == 0 && !preedit.isEmpty()) {
                if (preedit_cursor < 0) continue;
                x += preedit_width(preedit_cursor);
            }
            painter.fillRect(QRect(x, frame.y_of(spot->first), caret_px, row_height), tokens.accent);
        }
    }

    if (!diagnostics.empty()) paint_squiggles(*this, painter, frame);

    // A line under the header of every collapsed fold.
    if (folding_active() && layout && frame.has_rows() && !frame.folds.folds().empty()) {
        QColor under = palette().color(QPalette::Text);
        under.setAlpha(70);
        for (const editor::FoldRange& fold : frame.folds.folds()) {
            if (fold.header < frame.first_line || fold.header > frame.last_line || frame.folds.is_hidden(fold.header))
                continue;
            const int row = layout->first_visual_row_of(fold.header);
            if (!frame.row_painted(row)) continue;
            painter.fillRect(QRect(frame.gutter, frame.y_of(row) + row_height - 1, frame.text_width, 1), under);
        }
    }

    painter.restore();

    if (frame.gutter >= 1) paint_gutter(*this, painter, frame);

    if (widened && !word_wrap) horizontalScrollBar()->setRange(0, horizontal_range_end());
}

// Where a caret is drawn ------------------------------------------------------------

std::optional<std::pair<int, int>> TextView::caret_spot(const Caret& caret, const editor::FoldView& folds) const {
    if (!doc || !layout) return std::nullopt;
    const editor::PieceTable& table = doc->table;
    // Between a CR and its LF a caret shows where the line's text ends.
    const uint64_t head = snap_out_of_crlf(table, std::min(caret.head, table.size()));
    const uint32_t line = table.line_at(head);
    if (folds.is_hidden(line)) return std::nullopt;
    const uint64_t start = std::min(table.offset_of_line(line), head);
    // At a soft-wrap boundary the end affinity picks the row, as it does for
    // caret movement, so a caret is drawn on the row it moves from.
    const int row = caret_row(*layout, line, head - start, caret.end_affinity);
    const editor::layout::RowRef rr = layout->row_at(row);
    const float x = layout->x_at(rr.line, rr.sub_row, head - start) + rr.indent;
    return std::make_pair(row, saturated_px(std::floor(double(x)) + gutter_width - horizontalScrollBar()->value()));
}

// The input method's preedit text ---------------------------------------------------

void TextView::draw_preedit(QPainter& painter, int x, int y, const ThemeTokens& tokens) {
    const auto pw = [this](int n) { return preedit_width(n); };
    painter.save();
    for (const PreeditRun& run : preedit_runs) {
        if (!run.background) continue;
        const int x0 = x + pw(run.start);
        const int x1 = x + pw(run.start + run.length);
        if (x1 > x0) painter.fillRect(QRect(x0, y, x1 - x0, row_height), tokens.sel);
    }
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(x, y + ascent), preedit);

    const QColor ink = palette().color(QPalette::Text);
    const int u = y + ascent + std::max(1, QFontMetrics(font()).underlinePos());
    // From one pixel in at the start to two in at the end, at least one wide.
    const auto underline = [&](int from, int to, int thickness) {
        const int x0 = x + pw(from) + 1;
        const int x1 = x + pw(from) + std::max(3, pw(to) - pw(from)) - 2;
        if (x1 >= x0) painter.fillRect(QRect(x0, u, x1 - x0 + 1, thickness), ink);
    };
    if (preedit_runs.empty()) {
        underline(0, static_cast<int>(preedit.size()), 1);
    } else {
        for (const PreeditRun& run : preedit_runs) {
            const int end = run.start + run.length;
            const bool over_highlight =
                std::any_of(preedit_runs.begin(), preedit_runs.end(), [&](const PreeditRun& other) {
                    return other.background && other.start < end && run.start < other.start + other.length;
                });
            underline(run.start, end, over_highlight ? 2 : 1);
        }
    }
    painter.restore();
}

// Colours ---------------------------------------------------------------------------

QColor TextView::diagnostic_color(uint32_t severity) {
    switch (severity) {
        case 0:
            return QColor(220, 50, 47);
        case 1:
            return QColor(181, 137, 0);
        default:
            return QColor();
    }
}

QColor TextView::diff_marker_color(uint32_t kind, const ThemeTokens& tokens) {
    switch (kind) {
        case DiffMarker::kModified:
            return tokens.warn;
        case DiffMarker::kDeleted:
            return tokens.del;
        default:
            return tokens.add;
    }
}

}  // namespace zun_app
