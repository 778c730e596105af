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

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/themes/theme_tokens.h"
#include "app/text_view/view/text_view.h"
#include "app/text_view/view/text_view_paint_frame.h"

namespace zun_app {

namespace {

const QColor kBreakpointColor(220, 50, 47);
constexpr int kBorderPiece = 64;

bool covers(const TextView::DiffMarker& marker, uint32_t line) {
    if (marker.kind == TextView::DiffMarker::kDeleted) return line == marker.first;
    return line >= marker.first && uint64_t{line} < uint64_t{marker.first} + marker.count;
}

}  // namespace

void paint_gutter(TextView& view, QPainter& painter, const PaintFrame& frame) {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int g = frame.gutter;
    const int rh = frame.row_height;
    painter.fillRect(QRect(0, 0, g, view.viewport()->height()).intersected(frame.area),
                     view.palette().brush(QPalette::Base));

    if (view.layout && frame.has_rows()) {
        const editor::PieceTable& table = view.doc->table;
        const int fw = view.fold_marker_width();
        const int bw = view.breakpoint_col_width();
        const QFontMetrics metrics(view.font());
        // The markers and breakpoints of the shown lines, in list order.
        std::vector<TextView::DiffMarker> markers;
        for (const TextView::DiffMarker& m : view.diff_markers) {
            const uint64_t last = m.kind == TextView::DiffMarker::kDeleted ? m.first : uint64_t{m.first} + m.count;
            if (m.first <= frame.last_line && last >= frame.first_line) markers.push_back(m);
        }
        std::vector<uint32_t> breakpoints;
        for (const uint32_t line : view.breakpoints)
            if (line >= frame.first_line && line <= frame.last_line) breakpoints.push_back(line);

        painter.save();
        for (int k = frame.first; k < frame.end; ++k) {
            if (!frame.row_painted(k)) continue;
            const editor::layout::RowRef rr = view.layout->row_at(k);
            const uint32_t line = rr.line;
            const int y = frame.y_of(k);
            const bool caret_line = line == frame.primary_line;
            if (caret_line && frame.current_line_on) painter.fillRect(QRect(0, y, g, rh), tokens.activeLine);
            if (!rr.first) continue;

            if (view.line_numbers_on) {
                const QString number = QString::number(uint64_t{line} + 1);
                painter.setPen(caret_line ? tokens.text : tokens.gutter);
                painter.drawText(
                    QPoint(g - TextView::kGutterRightMargin - metrics.horizontalAdvance(number), y + view.ascent),
                    number);
            }

            painter.setPen(Qt::NoPen);
            if (bw >= 1 && std::find(breakpoints.begin(), breakpoints.end(), line) != breakpoints.end()) {
                const int radius = std::max(2, view.char_width / 3);
                const int cx = bw / 2 + TextView::kGutterLeftMargin;
                const int cy = y + rh / 2;
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.setBrush(kBreakpointColor);
                painter.drawEllipse(QRect(cx - radius, cy - radius, 2 * radius, 2 * radius));
                painter.setRenderHint(QPainter::Antialiasing, false);
            }

            if (fw >= 1 && view.structural_folds.is_header(table, line, TextView::kFoldIndentWidth)) {
                const double cx = bw + fw / 2 + TextView::kGutterLeftMargin;
                const double cy = y + rh / 2;
                const int t = std::max(3, view.char_width / 2) - 1;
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

            if (view.hovered_diff >= 0 && static_cast<int64_t>(line) == view.hovered_diff)
                painter.fillRect(QRect(0, y, g, rh), tokens.accentDim);
            for (const TextView::DiffMarker& marker : markers) {
                if (covers(marker, line))
                    painter.fillRect(QRect(g - 4, y, 3, rh), TextView::diff_marker_color(marker.kind, tokens));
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
