// The read-only table of a CSV or TSV document: one offset per row over the
// document's piece table (never a copy of the text), cells parsed only when
// asked. Row 0 is the header; rows 1 and up are data rows; the row count
// includes the header. A UTF-8 byte-order mark at the start is no part of
// row 0.
//
// The index is built at once by the first constructor, or handed in by a
// background scan (CsvIndexBuilder) through the second: rows appear as their
// ends become known. Every read of a row is bounded: a row shows and
// measures its first kRowWindow bytes, the header lays out at most
// kMaxColumns columns, and the count stops at kMaxRows rows; each such cut is
// reported so that the user can be told.
//
// The model borrows the table, which must outlive it and stay unchanged. It
// is used on the GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/format_views/table/model/csv_row_starts.h"

namespace editor {
class PieceTable;
}

namespace zun_app {

// The bounds a table meets, each of which the user is told about once.
enum class CsvLimit {
    RowWindow,  // a row longer than CsvModel::kRowWindow shows only its start
    Columns,    // row 0 has more than CsvModel::kMaxColumns cells
    Rows,       // more than CsvModel::kMaxRows rows
    CellCopy,   // Copy took only the start of a cell
    ReadFault,  // the file was cut short under the table
};

class CsvModel {
public:
    // Bytes of one row read for showing, measuring and the numeric test.
    static constexpr uint64_t kRowWindow = uint64_t{1} << 20;
    // Columns the header lays out.
    static constexpr int kMaxColumns = 100000;
    // Rows counted; the rest of a longer table is not shown.
    static constexpr int kMaxRows = std::numeric_limits<int>::max();
    // Data rows sampled per column by the numeric test.
    static constexpr int kNumericSample = 100;

    // Builds the whole row index, settles the delimiter (tab for the
    // extensions "tsv" and "tab", lower case, else detected from row 0),
    // counts the columns and resets the numeric cache.
    // `max_rows` (at most kMaxRows) lets a test meet the row limit.
    CsvModel(const editor::PieceTable& table, std::string_view extension, int max_rows = kMaxRows);

    // Starts with no rows known: the scan's results come through
    // add_row_starts and finish_index. The delimiter and the columns are
    // settled once row 0 is complete.
    struct Deferred {};
    CsvModel(const editor::PieceTable& table, std::string_view extension, Deferred, int max_rows = kMaxRows);

    CsvModel(const CsvModel&) = delete;
    CsvModel& operator=(const CsvModel&) = delete;

    // The index ------------------------------------------------------------

    // Where the first row begins (after a byte-order mark), which is where a
    // scan of the text starts.
    uint64_t text_start() const { return text_start_; }
    // Row starts found by a scan, ascending, each after the ones known.
    void add_row_starts(const uint64_t* starts, size_t count);
    // The scan reached the end of the text: the last row ends there.
    // `faulted`: the scan stopped early on a read fault, so the rows known
    // are all there are and the last one found stays open.
    void finish_index(bool faulted = false);
    bool index_complete() const { return complete_; }
    bool index_faulted() const { return faulted_; }
    // More rows than the limit: those beyond are not counted or shown.
    bool rows_cut() const { return rows_cut_; }
    size_t index_memory_bytes() const { return row_starts_.memory_bytes(); }

    // Rows and cells -------------------------------------------------------

    int row_count() const;
    // The bytes [row_begin, row_end) of a row, line break included; both 0
    // for a row outside [0, row_count).
    uint64_t row_begin(int row) const;
    uint64_t row_end(int row) const;

    // A row's text without its trailing CRs and LFs, as far as `limit`
    // bytes reach; `cut` when the row goes on beyond them.
    struct RowWindow {
        std::string bytes;
        bool cut = false;
    };
    RowWindow row_window(int row, uint64_t limit = kRowWindow) const;
    // row_window's bytes; empty for a row outside [0, row_count).
    std::string row_text(int row) const;
    // The cells of the row's window; empty for a row outside [0, row_count).
    std::vector<std::string> row_cells(int row) const;
    // At most `max_cells` cells of the row's window; `window_cut`, when
    // given, tells whether the row went on beyond the window.
    std::vector<std::string> row_cells(int row, size_t max_cells, bool* window_cut) const;
    // The cells of row 0, or nothing without a row.
    std::vector<std::string> header() const;

    // One cell read from the whole row (not only its window), at most
    // `limit` bytes of it: `found` when the row has the column, `cut` when
    // the cell went on, `faulted` when the file could not be read.
    struct CellRead {
        std::string bytes;
        bool found = false;
        bool cut = false;
        bool faulted = false;
    };
    CellRead read_cell(int row, int column, uint64_t limit) const;

    // Columns --------------------------------------------------------------

    char delimiter() const { return delimiter_; }
    // Cells of row 0 (at most kMaxColumns); 0 while there is no row 0.
    int column_count() const { return column_count_; }
    // Row 0 held more than kMaxColumns cells.
    bool columns_cut() const { return columns_cut_; }
    // Whether the column holds numbers; the answer is kept once the sample
    // of data rows it looked at is complete.
    bool column_is_numeric(int column) const;

private:
    void build_index();
    // Appends a row start; false (and rows_cut) once kMaxRows rows are known.
    bool append_start(uint64_t offset);
    void settle_columns();
    void detect_delimiter();
    // The end of the row's text: before its trailing CRs and LFs; nothing
    // when the row's end cannot be read.
    std::optional<uint64_t> text_end(int row) const;
    void test_numeric_columns() const;

    const editor::PieceTable& table_;
    const int max_rows_;
    bool tab_forced_ = false;
    uint64_t text_start_ = 0;
    char delimiter_ = ',';
    int column_count_ = 0;
    CsvRowStarts row_starts_;
    mutable std::vector<signed char> numeric_cache_;  // -1 untested, 0 no, 1 yes
    // While the sample is still growing: the answers so far, and the last
    // data row they looked at.
    mutable std::vector<signed char> provisional_;
    mutable int provisional_rows_ = -1;
    bool settled_ = false;
    bool complete_ = false;
    bool faulted_ = false;
    bool rows_cut_ = false;
    bool columns_cut_ = false;
};

}  // namespace zun_app
