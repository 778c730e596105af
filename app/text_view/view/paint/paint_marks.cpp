// The text view's marks over the row text: dots for spaces and arrows for
// tabs among the bytes the text area shows, the arrow of a line's break
// after its last row, and the wavy underlines of diagnostics.
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "app/text_view/view/paint/text_view_paint_frame.h"
#include "app/text_view/view/state/view_decorations.h"
#include "editor/document/document.h"
#include "editor/encoding/line_endings.h"

namespace zun_app {

namespace {

bool in_any(const std::vector<editor::Range>& ranges, uint64_t offset) {
    return std::any_of(ranges.begin(), ranges.end(), [offset](const editor::Range& r) { return r.contains(offset); });
}

// Strokes the polyline `points`, given in cells from `origin`, y down.
void stroke_cells(QPainter& painter, QPointF origin, double cell, std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        const QPointF at = origin + p * cell;
        if (first) {
            path.moveTo(at);
            first = false;
        } else {
            path.lineTo(at);
        }
    }
    painter.drawPath(path);
}

}  // namespace

MarkStyle mark_style(const QFont& font, const QColor& gutter_token) {
    MarkStyle style;
    style.color = gutter_token;
    style.color.setAlpha(140);
    const double width = std::max(1.5, 0.05 * QFontInfo(font).pixelSize());
    style.pen = QPen(style.color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return style;
}

std::pair<uint64_t, uint64_t> shown_bytes(const PaintFrame& frame, const PaintRow& row) {
    const editor::layout::LayoutManager& layout = *frame.layout;
    const editor::layout::RowRef& ref = row.ref;
    const double left = static_cast<double>(frame.hval) - ref.indent;
    uint64_t from = layout.byte_at_x(ref.line, ref.sub_row, left);
    uint64_t to = layout.byte_at_x(ref.line, ref.sub_row, left + static_cast<double>(frame.text_width));
    from = from > 0 ? from - 1 : 0;
    to = to < std::numeric_limits<uint64_t>::max() ? to + 1 : to;
    from = std::clamp(from, ref.start, ref.end);
    to = std::clamp(to, from, ref.end);
    return {from, to};
}

void paint_whitespace_marks(QPainter& painter, const PaintFrame& frame, const PaintRow& row, const MarkStyle& style,
                            bool only_selected) {
    const editor::layout::LayoutManager& layout = *frame.layout;
    const editor::layout::RowRef& ref = row.ref;
    if (ref.end <= ref.start) return;
    const auto [from, to] = row.shown;
    if (to <= from) return;
    const std::string bytes = frame.doc->table.substr(row.line_start + from, to - from);

    const double w = frame.cell;
    const double yc = row.y + frame.font_height / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (size_t k = 0; k < bytes.size(); ++k) {
        const char c = bytes[k];
        if (c != ' ' && c != '\t') continue;
        const uint64_t byte = from + k;
        const uint64_t offset = row.line_start + byte;
        if (only_selected && !in_any(frame.selections, offset)) continue;
        int x0 = frame.screen_x(layout.x_at(ref.line, ref.sub_row, byte), ref.indent);
        int x1 = frame.screen_x(layout.x_at(ref.line, ref.sub_row, byte + 1), ref.indent);
        if (row.preedit_shift != 0 && offset >= row.preedit_from) {
            x0 += row.preedit_shift;
            x1 += row.preedit_shift;
        }
        if (c == ' ') {
            const double radius = style.pen.widthF();
            painter.setPen(Qt::NoPen);
            painter.setBrush(style.color);
            painter.drawEllipse(QPointF((x0 + x1) / 2.0, yc), radius, radius);
        } else {
            const double shaft_end = x0 + std::max(0.55 * w, (x1 - x0) - 0.25 * w);
            painter.setPen(style.pen);
            painter.setBrush(Qt::NoBrush);
            QPainterPath path;
            path.moveTo(x0 + 0.25 * w, yc);
            path.lineTo(shaft_end, yc);
            path.moveTo(shaft_end - 0.3 * w, yc - 0.3 * w);
            path.lineTo(shaft_end, yc);
            path.lineTo(shaft_end - 0.3 * w, yc + 0.3 * w);
            painter.drawPath(path);
        }
    }
    painter.restore();
}

void paint_line_break_mark(QPainter& painter, const PaintFrame& frame, const PaintRow& row, const MarkStyle& style) {
    const editor::Document& doc = *frame.doc;
    const uint64_t break_length = row.line_end - (row.line_start + row.content_length);
    editor::EolKind kind = editor::EolKind::Lf;
    if (break_length == 2) {
        kind = editor::EolKind::Crlf;
    } else if (!doc.keep_bytes) {
        kind = doc.eol;  // normalised on load: the file's own kind
    }
    const editor::layout::RowRef& ref = row.ref;
    const int x =
        frame.screen_x(frame.layout->x_at(ref.line, ref.sub_row, row.content_length), ref.indent) + row.preedit_shift;
    const QPointF origin(x + 0.5 * frame.cell, row.y + frame.font_height / 2);
    const double w = frame.cell;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(style.pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
        case editor::EolKind::Crlf:
            stroke_cells(painter, origin, w, {{0.3, -0.5}, {0.3, 0.15}, {-0.3, 0.15}});
            stroke_cells(painter, origin, w, {{0.05, -0.2}, {-0.3, 0.15}, {0.05, 0.5}});
            break;
        case editor::EolKind::Cr:
            stroke_cells(painter, origin, w, {{0.3, 0}, {-0.3, 0}});
            stroke_cells(painter, origin, w, {{0.05, -0.35}, {-0.3, 0}, {0.05, 0.35}});
            break;
        default:
            stroke_cells(painter, origin, w, {{0, -0.4}, {0, 0.4}});
            stroke_cells(painter, origin, w, {{-0.35, 0.05}, {0, 0.4}, {0.35, 0.05}});
            break;
    }
    painter.restore();
}

void paint_squiggles(QPainter& painter, const PaintFrame& frame) {
    if (!frame.layout || !frame.has_rows()) return;
    const editor::layout::LayoutManager& layout = *frame.layout;
    const editor::PieceTable& table = frame.doc->table;
    const uint32_t lines = table.line_count();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const EditorDiagnostic& item : frame.decorations->diagnostics()) {
        // Only lines of the candidate rows can hold a start row among them.
        if (item.line >= lines || item.length == 0 || item.line < frame.first_line || item.line > frame.last_line)
            continue;
        const auto line = static_cast<uint32_t>(item.line);
        if (frame.folds.is_hidden(line)) continue;
        const QColor color = diagnostic_color(item.severity);
        if (!color.isValid()) continue;
        const int row = layout.visual_row_of(line, item.column);
        if (!frame.row_painted(row)) continue;
        const editor::layout::RowRef ref = layout.row_at(row);
        const uint64_t end = item.column > std::numeric_limits<uint64_t>::max() - item.length
                                 ? std::numeric_limits<uint64_t>::max()
                                 : item.column + item.length;
        const uint64_t lo = std::max(item.column, ref.start);
        const uint64_t hi = std::min(end, ref.end);
        if (hi <= lo) continue;
        const int x0 = frame.screen_x(layout.x_at(ref.line, ref.sub_row, lo), ref.indent);
        const int x1 = frame.screen_x(layout.x_at(ref.line, ref.sub_row, hi), ref.indent);
        if (x1 <= x0) continue;
        const int b = frame.y_of(row) + frame.text.ascent + 2;
        QPainterPath path;
        path.moveTo(x0, b);
        bool up = true;
        for (int x = x0 + 2; x < x1; x += 2, up = !up) path.lineTo(x, up ? b - 2 : b + 2);
        path.lineTo(x1, b);
        painter.setPen(QPen(color, 1));
        painter.drawPath(path);
    }
    painter.restore();
}

}  // namespace zun_app
