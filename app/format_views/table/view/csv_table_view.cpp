#include "app/format_views/table/view/csv_table_view.h"

#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "app/format_views/table/model/csv_geometry.h"
#include "app/format_views/table/view/csv_cell_lines.h"
#include "app/format_views/table/view/csv_cell_text.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/text_view/view/state/gutter_metrics.h"

namespace zun_app {

namespace {

constexpr int kInnerMargin = 10;
constexpr int kMinChars = 3;
constexpr int kMaxChars = 60;
// Rows whose cells size the columns: the header and this many data rows.
constexpr int kSampledDataRows = 200;
// Data cells measured by recompute_metrics at most; a table wider than
// this over 200 rows samples fewer rows (the columns in view still widen
// as they are shown).
constexpr int64_t kMeasuredCells = 50000;

QFont table_font() {
    QFont font(QStringLiteral("Menlo"));
    if (!QFontInfo(font).exactMatch()) {
        font = QFont(QStringLiteral("Consolas"));
        if (!QFontInfo(font).exactMatch()) font.setStyleHint(QFont::Monospace);
    }
    font.setFixedPitch(true);
    font.setPointSize(11);
    return font;
}

}  // namespace

CsvTableView::CsvTableView(QWidget* parent) : QAbstractScrollArea(parent) {
    const QFont font = table_font();
    setFont(font);
    viewport()->setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel: nothing needs clearing first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        recompute_metrics();
        update_scrollbars();
        viewport()->update();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fit_columns_to_visible(); });
    // Widening looks at the columns in view, so a sideways scroll widens too.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { fit_columns_to_visible(); });
    recompute_metrics();
    update_scrollbars();
}

CsvTableView::~CsvTableView() = default;

void CsvTableView::setModel(const CsvModel* model) {
    model_ = model;
    known_rows_ = model_ != nullptr ? model_->row_count() : 0;
    noted_limits_ = 0;
    active_row_ = model_ != nullptr && model_->row_count() >= 2 ? 1 : 0;
    active_col_ = 0;
    active_untouched_ = true;
    recompute_metrics();
    update_scrollbars();
    fit_columns_to_visible();
    viewport()->update();
}

void CsvTableView::rows_added() {
    if (model_ == nullptr) return;
    const int rows = model_->row_count();
    // Rows added below the screen change only the scroll bar.
    const bool on_screen = known_rows_ <= first_visible_row() + visible_row_count();
    known_rows_ = rows;
    const int gutter_before = gutter_width_;
    const bool resample = model_->column_count() != sampled_columns_ ||
                          sampled_rows_ < std::min(rows, kSampledDataRows + 1);
    if (resample) {
        recompute_metrics();
    } else {
        gutter_width_ = gutter_width_for(rows);
    }
    if (active_untouched_ && active_row_ == 0 && rows >= 2) active_row_ = 1;
    update_scrollbars();
    fit_columns_to_visible();
    if (resample || on_screen || gutter_width_ != gutter_before) viewport()->update();
}

void CsvTableView::set_text_encoding(editor::encoding::TextEncoding encoding) {
    encoding_ = encoding;
    viewport()->update();
}

// Metrics and scroll bars -----------------------------------------------------------

void CsvTableView::recompute_metrics() {
    cell_lines_ = CsvCellLines(font());
    QFont header_font = font();
    header_font.setWeight(QFont::DemiBold);
    header_lines_ = CsvCellLines(header_font);
    const QFontMetrics metrics(font());
    char_width_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    row_height_ = std::max(metrics.height() + 4, ThemeManager::instance().tokens().rowH);
    header_height_ = row_height_;

    const int rows = model_ != nullptr ? model_->row_count() : 0;
    const int columns = model_ != nullptr ? model_->column_count() : 0;
    sampled_rows_ = std::min(rows, kSampledDataRows + 1);
    sampled_columns_ = columns;
    if (columns == 0) {
        widths_.clear();
        x_offsets_.assign(1, 0);
        gutter_width_ = gutter_width_for(1);
        return;
    }

    std::vector<int> maxima(static_cast<size_t>(columns), 0);
    const auto measure = [&](const std::vector<std::string>& cells, CsvCellLines& in) {
        for (size_t c = 0; c < std::min(cells.size(), maxima.size()); ++c) {
            const auto advance = static_cast<int>(std::ceil(in.advance(csv_cell_display_text(cells[c], encoding_))));
            maxima[c] = std::max(maxima[c], advance);
        }
    };
    measure(visible_cells(0, columns - 1), header_lines_);
    const int data_rows = std::max(0, sampled_rows_ - 1);
    const auto budget_rows = static_cast<int>(std::max<int64_t>(1, kMeasuredCells / columns));
    for (int row = 1; row <= std::min(data_rows, budget_rows); ++row) {
        measure(visible_cells(row, columns - 1), cell_lines_);
    }

    std::vector<int> characters;
    characters.reserve(maxima.size());
    for (const int pixels : maxima) characters.push_back((pixels + char_width_ - 1) / char_width_);
    widths_ = csv_column_widths(characters, char_width_, kInnerMargin, kMinChars, kMaxChars);
    x_offsets_ = csv_column_x_offsets(widths_);
    gutter_width_ = gutter_width_for(rows);
}

// The digits of the largest row number (the count includes the header).
int CsvTableView::gutter_width_for(int rows) const {
    return decimal_digits(static_cast<uint64_t>(std::max(1, rows))) * char_width_ + 24;
}

void CsvTableView::update_scrollbars() {
    const int rows = model_ != nullptr ? std::max(1, model_->row_count()) : 1;
    const int visible = (viewport()->height() - header_height_) / std::max(1, row_height_);
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(1, std::max(1, rows - std::max(1, visible)));
    vertical->setPageStep(std::max(1, visible));
    vertical->setSingleStep(1);

    const int total = x_offsets_.empty() ? 0 : x_offsets_.back();
    const int view_width = viewport()->width() - gutter_width_;
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, total - view_width));
    horizontal->setPageStep(std::max(1, view_width));
    horizontal->setSingleStep(char_width_);
}

void CsvTableView::fit_columns_to_visible() {
    if (model_ == nullptr || model_->column_count() == 0 || widths_.empty()) return;
    const ColumnSpan span = columns_in_view();
    if (span.last < span.first) return;
    const int first = first_visible_row();
    const int last_row = std::min(model_->row_count() - 1, first + visible_row_count() + 1);
    bool grew = false;
    for (int row = first; row <= last_row; ++row) {
        const std::vector<std::string> cells = visible_cells(row, span.last);
        const int last = std::min(span.last, static_cast<int>(cells.size()) - 1);
        for (int c = span.first; c <= last; ++c) {
            const auto column = static_cast<size_t>(c);
            const auto advance =
                static_cast<int>(std::ceil(cell_lines_.advance(csv_cell_display_text(cells[column], encoding_))));
            const int width = std::min(char_width_ * kMaxChars, advance) + 2 * kInnerMargin;
            if (width > widths_[column]) {
                widths_[column] = width;
                grew = true;
            }
        }
    }
    if (!grew) return;
    x_offsets_ = csv_column_x_offsets(widths_);
    update_scrollbars();
    viewport()->update();
}

void CsvTableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_scrollbars();
    fit_columns_to_visible();
}

int CsvTableView::first_visible_row() const { return verticalScrollBar()->value(); }

int CsvTableView::visible_row_count() const {
    return std::max(1, (viewport()->height() - header_height_) / std::max(1, row_height_));
}

CsvTableView::ColumnSpan CsvTableView::columns_in_view() const {
    ColumnSpan span;
    if (widths_.empty() || x_offsets_.size() != widths_.size() + 1) return span;
    const int scroll = horizontalScrollBar()->value();
    // Column c is in view when its right edge reaches the gutter and its
    // left edge the viewport: offset[c + 1] >= scroll and offset[c] <=
    // scroll + width - gutter.
    const auto right_edges = x_offsets_.begin() + 1;
    span.first = static_cast<int>(std::lower_bound(right_edges, x_offsets_.end(), scroll) - right_edges);
    const int64_t reach = int64_t{scroll} + viewport()->width() - gutter_width_;
    const auto after = std::upper_bound(x_offsets_.begin(), x_offsets_.end() - 1, reach,
                                        [](int64_t x, int offset) { return x < offset; });
    span.last = static_cast<int>(after - x_offsets_.begin()) - 1;
    span.last = std::min(span.last, static_cast<int>(widths_.size()) - 1);
    return span;
}

std::vector<std::string> CsvTableView::visible_cells(int row, int last) const {
    if (model_ == nullptr || last < 0) return {};
    bool cut = false;
    std::vector<std::string> cells = model_->row_cells(row, static_cast<size_t>(last) + 1, &cut);
    if (cut) note_limit(CsvLimit::RowWindow);
    return cells;
}

QString CsvTableView::shown_text(std::string_view cell, int column) const {
    const CellEnd keep = model_ != nullptr && model_->column_is_numeric(column) ? CellEnd::End : CellEnd::Start;
    return csv_cell_display_text(cell, encoding_, keep);
}

void CsvTableView::note_limit(CsvLimit limit) const {
    const unsigned bit = 1u << static_cast<unsigned>(limit);
    if ((noted_limits_ & bit) != 0) return;
    noted_limits_ |= bit;
    emit const_cast<CsvTableView*>(this)->limitReached(limit);
}

// The active cell ---------------------------------------------------------------------

void CsvTableView::set_active_cell(int row, int col) {
    if (model_ == nullptr || model_->row_count() == 0) return;
    const int rows = model_->row_count();
    const int lower = rows >= 2 ? 1 : 0;
    row = std::clamp(row, lower, rows - 1);
    col = std::clamp(col, 0, std::max(1, model_->column_count()) - 1);
    active_untouched_ = false;
    if (row == active_row_ && col == active_col_) {
        emit activeCellChanged(row, col);
        return;
    }
    active_row_ = row;
    active_col_ = col;
    ensure_active_visible();
    emit activeCellChanged(row, col);
    viewport()->update();
}

void CsvTableView::ensure_active_visible() {
    const int first = first_visible_row();
    const int visible = visible_row_count();
    if (active_row_ < first) {
        verticalScrollBar()->setValue(active_row_);
    } else if (active_row_ >= first + visible) {
        verticalScrollBar()->setValue(active_row_ - visible + 1);
    }

    const auto column = static_cast<size_t>(active_col_);
    if (column >= widths_.size() || column + 1 >= x_offsets_.size()) return;
    const int left = x_offsets_[column];
    const int right = left + widths_[column];
    const int view_width = viewport()->width() - gutter_width_;
    QScrollBar* horizontal = horizontalScrollBar();
    if (left < horizontal->value()) {
        horizontal->setValue(left);
    } else if (right > horizontal->value() + view_width) {
        horizontal->setValue(right - view_width);
    }
}

void CsvTableView::copy_active_cell() {
    if (model_ == nullptr) return;
    const CsvModel::CellRead cell = model_->read_cell(active_row_, active_col_, kCopyLimit);
    if (cell.faulted) {
        emit limitReached(CsvLimit::ReadFault);
        return;
    }
    if (!cell.found) return;
    QGuiApplication::clipboard()->setText(csv_cell_text(cell.bytes, encoding_));
    if (cell.cut) emit limitReached(CsvLimit::CellCopy);
}

// Input -------------------------------------------------------------------------------

void CsvTableView::mousePressEvent(QMouseEvent* event) {
    if (model_ == nullptr) return;
    const QPoint at = event->position().toPoint();
    const int row = csv_row_at_y(at.y(), header_height_, row_height_, first_visible_row());
    const int column = csv_column_at_x(x_offsets_, at.x() - gutter_width_ + horizontalScrollBar()->value());
    if (row > 0 && column >= 0) set_active_cell(row, column);
}

void CsvTableView::keyPressEvent(QKeyEvent* event) {
    if (model_ == nullptr) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy_active_cell();
        return;
    }
    // Rows and columns are ints: a step past the end saturates, then clamps.
    const auto step = [](int from, int by) {
        return static_cast<int>(std::clamp<int64_t>(int64_t{from} + by, INT_MIN, INT_MAX));
    };
    switch (event->key()) {
    case Qt::Key_Home: set_active_cell(active_row_, 0); break;
    case Qt::Key_End: set_active_cell(active_row_, model_->column_count() - 1); break;
    case Qt::Key_Left: set_active_cell(active_row_, step(active_col_, -1)); break;
    case Qt::Key_Right: set_active_cell(active_row_, step(active_col_, 1)); break;
    case Qt::Key_Up: set_active_cell(step(active_row_, -1), active_col_); break;
    case Qt::Key_Down: set_active_cell(step(active_row_, 1), active_col_); break;
    case Qt::Key_PageUp: set_active_cell(step(active_row_, -visible_row_count()), active_col_); break;
    case Qt::Key_PageDown: set_active_cell(step(active_row_, visible_row_count()), active_col_); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
}

}  // namespace zun_app
