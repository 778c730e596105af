// The read-only table of a CsvModel, painted by hand: a frozen header band,
// a gutter of row numbers, columns in the theme's rainbow colours (numeric
// ones right-aligned), and one active cell moved by mouse and keys, whose
// text Copy puts on the clipboard. Only the rows on screen are read, and of
// each row only the columns in view.
//
// The vertical scroll value is the model row at the top of the data area
// (at least 1: row 0 is the header and never scrolls). Columns are 3 to 60
// characters wide plus 20 pixels, sized from the header and the first 200
// data rows, and only widen as wider cells come into view.
#pragma once

#include <QAbstractScrollArea>

#include <string_view>
#include <vector>

#include "app/format_views/table/model/csv_model.h"
#include "app/format_views/table/view/csv_cell_lines.h"
#include "editor/encoding/text_encoding.h"

class QPainter;

namespace zun_app {

class CsvTableView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Copy takes at most this much of a cell.
    static constexpr uint64_t kCopyLimit = uint64_t{16} << 20;

    explicit CsvTableView(QWidget* parent = nullptr);
    ~CsvTableView() override;

    // Shows `model` (borrowed; null shows nothing). The active cell becomes
    // row 1, column 0 (row 0 with fewer than two rows), without a signal.
    void setModel(const CsvModel* model);
    const CsvModel* model() const { return model_; }
    // The model gained rows from its background index.
    void rows_added();
    // How cell bytes decode: UTF-8 unless the document holds a single-byte
    // file's raw bytes.
    void set_text_encoding(editor::encoding::TextEncoding encoding);

    // Clamps the cell to the table (row 0 only in a header-only table),
    // scrolls it into view and emits activeCellChanged, also when it did not
    // move.
    void set_active_cell(int row, int col);
    void copy_active_cell();

    int first_visible_row() const;
    // Whole data rows that fit under the header, at least 1.
    int visible_row_count() const;
    void recompute_metrics();
    // Widens the columns in view to fit the rows in view (never narrows).
    void fit_columns_to_visible();

    int active_row() const { return active_row_; }
    int active_column() const { return active_col_; }
    const std::vector<int>& column_widths() const { return widths_; }
    const std::vector<int>& column_x_offsets() const { return x_offsets_; }
    int gutter_width() const { return gutter_width_; }
    int row_height() const { return row_height_; }
    int header_height() const { return header_height_; }
    int char_width() const { return char_width_; }

signals:
    void activeCellChanged(int row, int col);
    // A bound on what is read was met (each kind once per model).
    void limitReached(zun_app::CsvLimit limit);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ColumnSpan {
        int first = 0;
        int last = -1;  // inclusive; below first when no column is in view
    };

    void update_scrollbars();
    void ensure_active_visible();
    int gutter_width_for(int rows) const;
    // The columns that meet the data area at the current horizontal scroll.
    ColumnSpan columns_in_view() const;
    // Cells 0..last of a row, noting a cut row once.
    std::vector<std::string> visible_cells(int row, int last) const;
    QString shown_text(std::string_view cell, int column) const;
    void note_limit(CsvLimit limit) const;
    void paint_rows(QPainter& painter, const ColumnSpan& span, int x0) const;
    void paint_gutter(QPainter& painter) const;
    void paint_header(QPainter& painter, const ColumnSpan& span, int x0) const;

    const CsvModel* model_ = nullptr;
    editor::encoding::TextEncoding encoding_ = editor::encoding::TextEncoding::Utf8;
    std::vector<int> widths_;
    std::vector<int> x_offsets_;
    int gutter_width_ = 32;
    int row_height_ = 22;
    int header_height_ = 22;
    int char_width_ = 8;
    int active_row_ = 0;
    int active_col_ = 0;
    // Rows the column widths were sampled from, and the column count then.
    int sampled_rows_ = 0;
    int sampled_columns_ = 0;
    // Rows the model had at the last setModel or rows_added.
    int known_rows_ = 0;
    // The active cell is still the one setModel chose.
    bool active_untouched_ = true;
    mutable unsigned noted_limits_ = 0;
    // Shaped texts of the cells and of the header (its weight is 600).
    mutable CsvCellLines cell_lines_;
    mutable CsvCellLines header_lines_;
};

}  // namespace zun_app
