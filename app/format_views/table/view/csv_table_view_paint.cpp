// Painting the table, back to front: the data rows (active band, cell texts
// in the rainbow colours, column rules, the active cell's accent bar), the
// gutter over anything scrolled under it, then the header band and corner.
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "app/format_views/table/view/csv_cell_lines.h"
#include "app/format_views/table/view/csv_cell_text.h"
#include "app/format_views/table/view/csv_table_view.h"
#include "app/settings_themes/themes/theme_manager.h"

namespace zun_app {

namespace {

constexpr int kInnerMargin = 10;
constexpr int kGutterRightPadding = 14;

QColor column_color(const ThemeTokens& tokens, int column) {
    const QColor& color = tokens.rainbow[static_cast<size_t>(column) % tokens.rainbow.size()];
    return color.isValid() ? color : tokens.text;
}

// Qt's raster engine hands a fill of more than about a hundred scan lines
// (a line counts likewise) to its thread pool in parts and waits for them;
// waking the pool costs more than the fill, most of all on a busy machine.
// Tall areas are therefore filled in bands below that, and rules are
// one-pixel rectangles.
void fill_in_bands(QPainter& painter, const QRect& area, const QColor& color) {
    constexpr int kBand = 64;
    for (int y = area.top(); y <= area.bottom(); y += kBand) {
        painter.fillRect(QRect(area.left(), y, area.width(), std::min(kBand, area.bottom() + 1 - y)), color);
    }
}

void draw_rule(QPainter& painter, int x, int top, int height, const QColor& color) {
    fill_in_bands(painter, QRect(x, top, 1, height), color);
}

}  // namespace

void CsvTableView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    fill_in_bands(painter, viewport()->rect(), tokens.bg);
    if (model_ == nullptr || model_->column_count() == 0 || widths_.empty()) return;

    const int x0 = gutter_width_ - horizontalScrollBar()->value();
    const ColumnSpan span = columns_in_view();
    paint_rows(painter, span, x0);
    paint_gutter(painter);
    paint_header(painter, span, x0);

    const int width = viewport()->width();
    painter.fillRect(QRect(0, 0, gutter_width_, header_height_), tokens.chrome2);
    painter.fillRect(QRect(0, header_height_ - 1, width, 1), tokens.borderStrong);
    draw_rule(painter, gutter_width_ - 1, 0, header_height_, tokens.border);
}

void CsvTableView::paint_rows(QPainter& painter, const ColumnSpan& span, int x0) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int width = viewport()->width();
    const int rows = model_->row_count();
    const int columns = model_->column_count();
    const int first = first_visible_row();
    painter.setFont(cell_lines_.font());
    int bottom = header_height_;
    for (int i = 0; i <= visible_row_count() && first + i < rows; ++i) {
        const int row = first + i;
        const int y = header_height_ + i * row_height_;
        if (row == active_row_) painter.fillRect(QRect(0, y, width, row_height_), tokens.activeLine);
        const std::vector<std::string> cells = visible_cells(row, span.last);
        for (int c = span.first; c <= span.last; ++c) {
            const auto column = static_cast<size_t>(c);
            const int left = x_offsets_[column] + x0;
            if (column < cells.size() && !cells[column].empty()) {
                painter.setPen(column_color(tokens, c));
                cell_lines_.draw(painter, QRect(left + kInnerMargin, y, widths_[column] - 2 * kInnerMargin, row_height_),
                                 shown_text(cells[column], c), model_->column_is_numeric(c));
            }
        }
        if (row == active_row_ && active_col_ < columns && static_cast<size_t>(active_col_) < widths_.size()) {
            painter.fillRect(QRect(x_offsets_[static_cast<size_t>(active_col_)] + x0, y + 3, 2, row_height_ - 6),
                             tokens.accent);
        }
        bottom = y + row_height_;
    }
    // Each column's rule down the rows drawn, but the last column's.
    for (int c = span.first; c <= std::min(span.last, columns - 2); ++c) {
        const int right = x_offsets_[static_cast<size_t>(c)] + x0 + widths_[static_cast<size_t>(c)];
        draw_rule(painter, right, header_height_, bottom - header_height_, tokens.border);
    }
}

void CsvTableView::paint_gutter(QPainter& painter) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    const int height = viewport()->height();
    fill_in_bands(painter, QRect(0, header_height_, gutter_width_, height), tokens.bg);
    painter.setFont(cell_lines_.font());
    const int rows = model_->row_count();
    const int first = first_visible_row();
    for (int i = 0; i <= visible_row_count() && first + i < rows; ++i) {
        const int row = first + i;
        const int y = header_height_ + i * row_height_;
        if (row == active_row_) {
            painter.fillRect(QRect(0, y, gutter_width_, row_height_), tokens.activeLine);
            painter.setPen(tokens.text);
        } else {
            painter.setPen(tokens.gutter);
        }
        cell_lines_.draw(painter, QRect(0, y, gutter_width_ - kGutterRightPadding, row_height_), QString::number(row),
                         true);
    }
    draw_rule(painter, gutter_width_ - 1, 0, height, tokens.border);
}

void CsvTableView::paint_header(QPainter& painter, const ColumnSpan& span, int x0) const {
    const ThemeTokens& tokens = ThemeManager::instance().tokens();
    painter.fillRect(QRect(0, 0, viewport()->width(), header_height_), tokens.chrome2);
    painter.setFont(header_lines_.font());
    const int columns = model_->column_count();
    const std::vector<std::string> cells = visible_cells(0, span.last);
    painter.setPen(tokens.textDim);
    for (int c = span.first; c <= span.last; ++c) {
        const auto column = static_cast<size_t>(c);
        const int left = x_offsets_[column] + x0;
        const int right = left + widths_[column];
        if (column < cells.size() && !cells[column].empty()) {
            header_lines_.draw(painter,
                               QRect(left + kInnerMargin, 0, widths_[column] - 2 * kInnerMargin, header_height_),
                               csv_cell_display_text(cells[column], encoding_), false);
        }
        if (c < columns - 1) draw_rule(painter, right, 0, header_height_, tokens.border);
    }
    painter.setFont(font());
}

}  // namespace zun_app
