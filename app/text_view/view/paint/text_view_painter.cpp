// One frame of the text view's viewport, drawn in layers: background, marked
// and current lines, fills for occurrences, matches and selections, bracket
// outlines, the row text (split around an input-method preedit), whitespace
// and line-break marks, carets, squiggles, collapsed-fold lines and the
// gutter. Only candidate rows that meet the event's rectangle are drawn, and
// paint layouts far from the viewport are dropped in every frame.
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/settings_themes/themes/theme_tokens.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/caret_steps.h"
#include "app/text_view/view/paint/text_view_paint_frame.h"
#include "app/text_view/view/state/input_state.h"
#include "app/text_view/view/state/view_decorations.h"
#include "editor/document/document.h"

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
// A shaped row holding right-to-left text is filled where Qt drew the
// range's glyphs, which its bidi order may put in several pieces.
void fill_range(QPainter& painter, const PaintFrame& frame, RowTextRenderer& renderer, const PaintRow& row,
                const editor::Range& range, const QColor& color) {
    const std::pair<uint64_t, uint64_t>& shown = row.shown;
    const uint64_t s = row.line_start;
    const uint64_t row_start = s + row.ref.start;
    const uint64_t row_end = s + row.ref.end;
    const bool last = row.last_of_line();
    // The last row of a line reaches past its line break.
    const uint64_t covered_end = last ? row.line_end : row_end;
    if (range.start >= covered_end || range.end <= row_start) return;
    // The line break is selected once the range reaches the next line's
    // start; on a wrapped row, once it runs on past the row.
    const bool past = range.end > covered_end || (last && row.has_break() && range.end >= covered_end);
    if (row.bidi) {
        // A shaped row is short: all of its share is measured; a long line's
        // only within the bytes shown.
        const uint64_t a = std::max(range.start, row_start);
        const uint64_t b = std::max(a, std::min(range.end, row_end));
        const std::optional<RowTextRenderer::Spans> spans =
            row.long_bidi ? renderer.long_row_spans(frame.text, row.ref, a - s, b - s, past, *row.long_bidi)
                          : renderer.bidi_spans(frame.text, row.ref, a - s, b - s, past, true);
        if (spans) {
            for (const auto& [left, right] : *spans) {
                const int x0 = frame.screen_x(left, row.ref.indent);
                const int x1 = frame.screen_x(right, row.ref.indent);
                if (x1 > x0) painter.fillRect(QRect(x0, row.y, x1 - x0, frame.row_height), color);
            }
            return;
        }
    }
    if (range.end < s + shown.first || range.start > s + shown.second) return;
    const uint64_t a = std::max({range.start, row_start, s + shown.first});
    const uint64_t b = std::min({range.end, row_end, s + shown.second});
    const editor::layout::LayoutManager& layout = *frame.layout;
    int x0 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, a - s), row.ref.indent);
    int x1 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, std::max(a, b) - s), row.ref.indent);
    if (past) x1 += frame.cell;
    if (x1 <= x0) return;
    painter.fillRect(QRect(x0, row.y, x1 - x0, frame.row_height), color);
}

void outline_bracket(QPainter& painter, const PaintFrame& frame, const PaintRow& row, uint64_t offset) {
    const uint64_t s = row.line_start;
    if (offset < s + row.ref.start || offset >= s + row.ref.end) return;
    const editor::layout::LayoutManager& layout = *frame.layout;
    const uint64_t byte = offset - s;
    const int x0 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, byte), row.ref.indent);
    const int x1 = frame.screen_x(layout.x_at(row.ref.line, row.ref.sub_row, byte + 1), row.ref.indent) - 2;
    painter.drawRect(QRect(x0, row.y, std::max(0, x1 - x0), frame.row_height - 2));
}

// The line-relative byte range [start, next line start) and content length
// of `line`.
void describe_line(const PaintFrame& frame, uint32_t line, PaintRow& row) {
    const editor::PieceTable& table = frame.doc->table;
    row.line_start = table.offset_of_line(line);
    row.line_end = table.next_line_start(line);
    row.line_end = std::max(row.line_end, row.line_start);
    row.content_length = frame.layout->line_length(line);
}

// The preedit text at (x, y): highlighted runs, the text, and underlines.
void draw_preedit(QPainter& painter, const PaintFrame& frame, int x, int y) {
    const Preedit& preedit = *frame.preedit;
    const ThemeTokens& tokens = *frame.tokens;
    const auto pw = [&](int n) { return preedit_width(frame.text.font, preedit, n); };
    painter.save();
    for (const PreeditRun& run : preedit.runs) {
        if (!run.background) continue;
        const int x0 = x + pw(run.start);
        const int x1 = x + pw(run.start + run.length);
        if (x1 > x0) painter.fillRect(QRect(x0, y, x1 - x0, frame.row_height), tokens.sel);
    }
    painter.setFont(frame.text.font);
    painter.setPen(frame.text.palette.color(QPalette::Text));
    painter.drawText(QPoint(x, y + frame.text.ascent), preedit.text);

    const QColor ink = frame.text.palette.color(QPalette::Text);
    const int u = y + frame.text.ascent + std::max(1, QFontMetrics(frame.text.font).underlinePos());
    // From one pixel in at the start to two in at the end, at least one wide.
    const auto underline = [&](int from, int to, int thickness) {
        const int x0 = x + pw(from) + 1;
        const int x1 = x + pw(from) + std::max(3, pw(to) - pw(from)) - 2;
        if (x1 >= x0) painter.fillRect(QRect(x0, u, x1 - x0 + 1, thickness), ink);
    };
    if (preedit.runs.empty()) {
        underline(0, static_cast<int>(preedit.text.size()), 1);
    } else {
        for (const PreeditRun& run : preedit.runs) {
            const int end = run.start + run.length;
            const bool over_highlight =
                std::any_of(preedit.runs.begin(), preedit.runs.end(), [&](const PreeditRun& other) {
                    return other.background && other.start < end && run.start < other.start + other.length;
                });
            underline(run.start, end, over_highlight ? 2 : 1);
        }
    }
    painter.restore();
}

}  // namespace

PaintOutcome paint_frame(QPainter& painter, const PaintFrame& frame, RowTextRenderer& renderer) {
    PaintOutcome outcome;
    const QRect& area = frame.area;
    painter.fillRect(area, frame.text.palette.brush(QPalette::Base));
    if (!frame.doc || frame.row_height < 1) return outcome;

    const ThemeTokens& tokens = *frame.tokens;
    const editor::PieceTable& table = frame.doc->table;
    const editor::layout::LayoutManager* layout = frame.layout;
    const ViewDecorations& decorations = *frame.decorations;
    const CaretSet& carets = *frame.carets;
    const Preedit& preedit = *frame.preedit;
    const int row_height = frame.row_height;
    const QRect text_area(frame.gutter, 0, frame.text_width, frame.viewport_height);

    painter.setFont(frame.text.font);
    painter.save();
    painter.setClipRect(text_area);
    painter.setPen(frame.text.palette.color(QPalette::Text));

    // Marked line: every row of it, with an accent bar at the left edge.
    const int marked_line = decorations.marked_line();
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
    // The ranges to fill that meet the shown bytes, in the order they are drawn.
    std::vector<std::pair<editor::Range, QColor>> fills;
    const auto add_fill = [&](const editor::Range& range, const QColor& color) {
        if (range.start < range.end && range.start < frame.bytes_end && range.end > frame.bytes_start)
            fills.emplace_back(range, color);
    };
    for (const editor::Range& range : decorations.word_occurrences()) add_fill(range, kOccurrenceFill);
    const QColor match_color = decorations.match_fill(false);
    const QColor current_color = decorations.match_fill(true);
    const std::vector<editor::Range>& matches = decorations.search_matches();
    for (size_t k = 0; k < matches.size(); ++k)
        add_fill(matches[k], decorations.current_match() == k ? current_color : match_color);
    const QColor highlight = frame.text.palette.color(QPalette::Highlight);
    for (const editor::Range& range : frame.selections) add_fill(range, highlight);
    const EditorSettings::WhitespaceMode whitespace = frame.whitespace;
    const int caret_px = frame.caret_px;
    const bool whitespace_on = whitespace == EditorSettings::WhitespaceMode::All ||
                               (whitespace == EditorSettings::WhitespaceMode::Selection && !frame.selections.empty());
    const MarkStyle marks = mark_style(frame.text.font, tokens.gutter);

    std::optional<std::pair<int, int>> preedit_spot;
    int preedit_px = 0;
    if (!preedit.empty() && layout) {
        preedit_spot = caret_spot(table, *layout, carets.primary(), frame.folds, frame.gutter, frame.hval, &renderer,
                                  &frame.text);
        if (preedit_spot) preedit_px = preedit_width(frame.text.font, preedit, static_cast<int>(preedit.text.size()));
    }

    // Rows -------------------------------------------------------------------------------
    const QPen bracket_pen(tokens.accent, 1);
    for (int k = frame.first; layout && k < frame.end; ++k) {
        if (!frame.row_painted(k)) continue;
        PaintRow row;
        row.ref = layout->row_at(k);
        row.y = frame.y_of(k);
        describe_line(frame, row.ref.line, row);
        const bool preedit_here = preedit_spot && preedit_spot->first == k;
        if (preedit_here) {
            row.preedit_shift = preedit_px;
            row.preedit_from = snap_out_of_crlf(table, std::min(carets.primary().head, table.size()));
        }

        if (!fills.empty() || whitespace_on) row.shown = shown_bytes(frame, row);
        if (!fills.empty() && frame.text.ready()) {
            row.long_bidi = renderer.prepare_long_row(frame.text, row.ref, frame.gutter, frame.hval);
            row.bidi = row.long_bidi.has_value() || renderer.holds_right_to_left(frame.text, row.ref.line);
        }
        for (const auto& [range, color] : fills) fill_range(painter, frame, renderer, row, range, color);

        if (frame.brackets) {
            painter.save();
            painter.setPen(bracket_pen);
            painter.setBrush(Qt::NoBrush);
            outline_bracket(painter, frame, row, frame.brackets->first);
            outline_bracket(painter, frame, row, frame.brackets->second);
            painter.restore();
        }

        if (preedit_here) {
            const int spot_x = preedit_spot->second;
            painter.save();
            painter.setClipRect(QRect(frame.gutter, row.y, std::max(0, spot_x - frame.gutter), row_height),
                                Qt::IntersectClip);
            renderer.draw(painter, frame.text, row.ref, row.y, frame.gutter, frame.hval);
            painter.restore();
            painter.save();
            painter.setClipRect(
                QRect(spot_x + preedit_px, row.y, std::max(0, text_area.right() + 1 - spot_x - preedit_px), row_height),
                Qt::IntersectClip);
            renderer.draw(painter, frame.text, row.ref, row.y, frame.gutter + preedit_px, frame.hval);
            painter.restore();
            draw_preedit(painter, frame, spot_x, row.y);
        } else {
            renderer.draw(painter, frame.text, row.ref, row.y, frame.gutter, frame.hval);
        }

        if (whitespace_on)
            paint_whitespace_marks(painter, frame, row, marks, whitespace == EditorSettings::WhitespaceMode::Selection);
        if (frame.eol_marks_on && row.last_of_line() && row.has_break())
            paint_line_break_mark(painter, frame, row, marks);

        const int64_t row_width = px64(layout->row_extent(row.ref.line, row.ref.sub_row) + row.ref.indent);
        outcome.widest_row = std::max(outcome.widest_row, row_width);
    }

    // Paint layouts far from the candidate rows go.
    if (!renderer.cached().empty() && layout && frame.has_rows()) {
        const uint32_t keep_from = frame.first_line > kPaintLayoutMargin ? frame.first_line - kPaintLayoutMargin : 0;
        renderer.keep_lines(keep_from, uint64_t{frame.last_line} + kPaintLayoutMargin);
    }

    // Carets.
    if (frame.caret_visible && layout && frame.has_rows()) {
        for (size_t k = 0; k < carets.items.size(); ++k) {
            const Caret& caret = carets.items[k];
            if (caret.head < frame.bytes_start || caret.head > frame.bytes_end) continue;
            const std::optional<std::pair<int, int>> spot =
                caret_spot(table, *layout, caret, frame.folds, frame.gutter, frame.hval, &renderer, &frame.text);
            if (!spot || !frame.row_painted(spot->first)) continue;
            int x = spot->second;
            if (k == 0 && !preedit.empty()) {
                if (preedit.cursor < 0) continue;
                x += preedit_width(frame.text.font, preedit, preedit.cursor);
            }
            painter.fillRect(QRect(x, frame.y_of(spot->first), caret_px, row_height), tokens.accent);
        }
    }

    if (!decorations.diagnostics().empty()) paint_squiggles(painter, frame);

    // A line under the header of every collapsed fold.
    if (frame.folding_active && layout && frame.has_rows() && !frame.folds.folds().empty()) {
        QColor under = frame.text.palette.color(QPalette::Text);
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

    if (frame.gutter >= 1) paint_gutter(painter, frame);
    return outcome;
}

// Where a caret is drawn ------------------------------------------------------------

std::optional<std::pair<int, int>> caret_spot(const editor::PieceTable& table,
                                              const editor::layout::LayoutManager& layout, const Caret& caret,
                                              const editor::FoldView& folds, int gutter, int64_t hval,
                                              RowTextRenderer* renderer, const RowTextSource* source,
                                              bool may_shape) {
    // Between a CR and its LF a caret shows where the line's text ends.
    const uint64_t head = snap_out_of_crlf(table, std::min(caret.head, table.size()));
    const uint32_t line = table.line_at(head);
    if (folds.is_hidden(line)) return std::nullopt;
    const uint64_t start = std::min(table.offset_of_line(line), head);
    // At a soft-wrap boundary the end affinity picks the row, as it does for
    // caret movement, so a caret is drawn on the row it moves from.
    const int row = caret_row(layout, line, head - start, caret.end_affinity);
    const editor::layout::RowRef rr = layout.row_at(row);
    std::optional<double> shaped;
    if (renderer && source && source->ready()) shaped = renderer->bidi_caret_x(*source, rr, head - start, may_shape);
    const double x = (shaped ? *shaped : layout.x_at(rr.line, rr.sub_row, head - start)) + rr.indent;
    return std::make_pair(row, saturated_px(double(px64(x) + gutter - hval)));
}

int preedit_width(const QFont& font, const Preedit& preedit, int n) {
    if (n <= 0 || preedit.text.isEmpty()) return 0;
    const QFontMetricsF metrics(font);
    const QString& text = preedit.text;
    return static_cast<int>(std::lround(metrics.horizontalAdvance(n >= text.size() ? text : text.left(n))));
}

// Colours ---------------------------------------------------------------------------

QColor diagnostic_color(uint32_t severity) {
    switch (severity) {
        case 0:
            return QColor(220, 50, 47);
        case 1:
            return QColor(181, 137, 0);
        default:
            return QColor();
    }
}

QColor diff_marker_color(uint32_t kind, const ThemeTokens& tokens) {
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
