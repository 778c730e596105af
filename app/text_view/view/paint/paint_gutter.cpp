// The text view's gutter in one frame: the caret line's band, line numbers
// right-aligned before the right margin, breakpoint dots, fold triangles,
// the hovered change row, change bars and the border.
#include <QFontMetrics>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/settings_themes/themes/theme_tokens.h"
#include "app/text_view/view/paint/text_view_paint_frame.h"
#include "app/text_view/view/state/fold_state.h"
#include "app/text_view/view/state/view_decorations.h"
#include "editor/document/document.h"

namespace zun_app {

namespace {

const QColor kBreakpointColor(220, 50, 47);
constexpr int kBorderPiece = 64;

}  // namespace

void paint_gutter(QPainter& painter, const PaintFrame& frame) {
    const ThemeTokens& tokens = *frame.tokens;
    const int g = frame.gutter;
    const int rh = frame.row_height;
    painter.fillRect(QRect(0, 0, g, frame.viewport_height).intersected(frame.area),
                     frame.text.palette.brush(QPalette::Base));

    if (frame.layout && frame.has_rows()) {
        const editor::layout::LayoutManager& layout = *frame.layout;
        const ViewDecorations& decorations = *frame.decorations;
        const editor::PieceTable& table = frame.doc->table;
        const int fw = frame.fold_marker_width;
        const int bw = frame.breakpoint_col_width;
        const QFontMetrics metrics(frame.text.font);
        // The markers and breakpoints of the shown lines, in list order.
        std::vector<DiffMarker> markers;
        for (const DiffMarker& m : decorations.diff_markers()) {
            const uint64_t last = m.kind == DiffMarker::kDeleted ? m.first : uint64_t{m.first} + m.count;
            if (m.first <= frame.last_line && last >= frame.first_line) markers.push_back(m);
        }
        std::vector<uint32_t> breakpoints;
        for (const uint32_t line : decorations.breakpoints())
            if (line >= frame.first_line && line <= frame.last_line) breakpoints.push_back(line);

        painter.save();
        for (int k = frame.first; k < frame.end; ++k) {
            if (!frame.row_painted(k)) continue;
            const editor::layout::RowRef rr = layout.row_at(k);
            const uint32_t line = rr.line;
            const int y = frame.y_of(k);
            const bool caret_line = line == frame.primary_line;
            if (caret_line && frame.current_line_on) painter.fillRect(QRect(0, y, g, rh), tokens.activeLine);
            if (!rr.first) continue;

            if (frame.line_numbers_on) {
                const QString number = QString::number(uint64_t{line} + 1);
                painter.setPen(caret_line ? tokens.text : tokens.gutter);
                painter.drawText(
                    QPoint(g - kGutterRightMargin - metrics.horizontalAdvance(number), y + frame.text.ascent),
                    number);
            }

            painter.setPen(Qt::NoPen);
            if (bw >= 1 && std::find(breakpoints.begin(), breakpoints.end(), line) != breakpoints.end()) {
                const int radius = std::max(2, frame.text.char_width / 3);
                const int cx = bw / 2 + kGutterLeftMargin;
                const int cy = y + rh / 2;
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setBrush(kBreakpointColor);
                painter.drawEllipse(QRect(cx - radius, cy - radius, 2 * radius, 2 * radius));
                painter.setRenderHint(QPainter::Antialiasing, false);
            }

            if (fw >= 1 && frame.fold_source->is_header(table, line, FoldState::kIndentWidth)) {
                const double cx = bw + fw / 2 + kGutterLeftMargin;
                const double cy = y + rh / 2;
                const int t = std::max(3, frame.text.char_width / 2) - 1;
                const int half = t / 2;
                const bool closed = std::any_of(frame.folds.folds().begin(), frame.folds.folds().end(),
                                                [line](const editor::FoldRange& f) { return f.header == line; });
                QPolygonF triangle;
                if (closed) {
                    triangle << QPointF(cx - half, cy - t) << QPointF(cx - half, cy + t) << QPointF(cx + t, cy);
                } else {
                    triangle << QPointF(cx - t, cy - half) << QPointF(cx + t, cy - half) << QPointF(cx, cy + t);
                }
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setBrush(tokens.gutter);
                painter.drawPolygon(triangle);
                painter.setRenderHint(QPainter::Antialiasing, false);
            }

            if (frame.hovered_diff >= 0 && static_cast<int64_t>(line) == frame.hovered_diff)
                painter.fillRect(QRect(0, y, g, rh), tokens.accentDim);
            for (const DiffMarker& marker : markers) {
                if (marker.covers(line))
                    painter.fillRect(QRect(g - 4, y, 3, rh), diff_marker_color(marker.kind, tokens));
            }
        }
        painter.restore();
    }

    // The border: a one-pixel column from the rectangle's top to one below
    // its bottom, the pixels a square-capped line one pixel wide covers
    // there. It is filled in pieces of kBorderPiece scanlines: a translucent
    // fill or line taller than that goes through the raster engine's
    // threaded span path, whose hand-off costs more than the whole gutter.
    const int bottom = frame.area.bottom() + 1;
    for (int y = frame.area.top(); y <= bottom; y += kBorderPiece)
        painter.fillRect(QRect(g - 1, y, 1, std::min(kBorderPiece, bottom + 1 - y)), tokens.border);
}

}  // namespace zun_app
