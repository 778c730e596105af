#include "app/format_views/table/model/csv_model.h"

#include <algorithm>
#include <optional>

#include "app/format_views/table/model/csv_cells.h"
#include "app/format_views/table/model/csv_number.h"
#include "app/format_views/table/model/csv_row_scan.h"
#include "editor/buffer/piece_table.h"

namespace zun_app {

namespace {

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// Reads of a whole row's cell go in pieces of this size.
constexpr uint64_t kReadPiece = uint64_t{64} << 10;
// A longer run of CRs and LFs at a row's end is taken as its text.
constexpr uint64_t kLongestLineBreakRun = uint64_t{64} << 10;

}  // namespace

CsvModel::CsvModel(const editor::PieceTable& table, std::string_view extension, int max_rows)
    : CsvModel(table, extension, Deferred{}, max_rows) {
    build_index();
}

CsvModel::CsvModel(const editor::PieceTable& table, std::string_view extension, Deferred, int max_rows)
    : table_(table),
      max_rows_(std::clamp(max_rows, 0, kMaxRows)),
      tab_forced_(extension == "tsv" || extension == "tab"),
      text_start_(csv_text_start(table)),
      delimiter_(tab_forced_ ? '\t' : ',') {
    if (!table_.empty()) append_start(text_start_);
}

// The index ---------------------------------------------------------------------------

void CsvModel::build_index() {
    if (table_.empty()) {
        finish_index();
        return;
    }
    const editor::PieceTable::Snapshot snapshot = table_.snapshot();
    CsvRowScanner scanner;
    std::vector<uint64_t> found(CsvRowScanner::kMaxPiece);
    bool faulted = false;
    for (uint64_t at = text_start_; at < snapshot.size && !rows_cut_; at += CsvRowScanner::kMaxPiece) {
        const std::optional<size_t> count =
            scan_rows(table_, snapshot, at, CsvRowScanner::kMaxPiece, scanner, found.data());
        if (!count) {
            faulted = true;
            break;
        }
        for (size_t i = 0; i < *count && append_start(found[i]); ++i) {
        }
    }
    finish_index(faulted);
}

bool CsvModel::append_start(uint64_t offset) {
    if (row_starts_.size() > static_cast<size_t>(max_rows_)) {
        rows_cut_ = true;
        return false;
    }
    row_starts_.push(offset);
    return true;
}

void CsvModel::add_row_starts(const uint64_t* starts, size_t count) {
    if (complete_) return;
    for (size_t i = 0; i < count && append_start(starts[i]); ++i) {
    }
    if (!settled_ && row_count() >= 1) settle_columns();
}

void CsvModel::finish_index(bool faulted) {
    if (complete_) return;
    faulted_ = faulted;
    if (!faulted && !row_starts_.empty() && row_starts_.back() != table_.size()) append_start(table_.size());
    complete_ = true;
    row_starts_.shrink_to_fit();
    if (!settled_) settle_columns();
}

// Rows and cells ------------------------------------------------------------------------

int CsvModel::row_count() const {
    if (row_starts_.empty()) return 0;
    return static_cast<int>(std::min<size_t>(row_starts_.size() - 1, static_cast<size_t>(max_rows_)));
}

uint64_t CsvModel::row_begin(int row) const {
    return row >= 0 && row < row_count() ? row_starts_.at(static_cast<size_t>(row)) : 0;
}

uint64_t CsvModel::row_end(int row) const {
    return row >= 0 && row < row_count() ? row_starts_.at(static_cast<size_t>(row) + 1) : 0;
}

std::optional<uint64_t> CsvModel::text_end(int row) const {
    const uint64_t begin = row_begin(row);
    uint64_t end = row_end(row);
    const uint64_t floor = end - std::min(end - begin, kLongestLineBreakRun);
    while (end > floor) {
        const uint64_t take = std::min<uint64_t>(end - floor, 256);
        const std::optional<std::string> tail = table_.try_substr(end - take, take);
        if (!tail) return std::nullopt;
        size_t kept = tail->size();
        while (kept > 0 && is_line_break((*tail)[kept - 1])) --kept;
        if (kept > 0) return end - take + kept;
        end -= take;
    }
    return end;
}

CsvModel::RowWindow CsvModel::row_window(int row, uint64_t limit) const {
    RowWindow window;
    if (row < 0 || row >= row_count()) return window;
    const uint64_t begin = row_begin(row);
    const uint64_t end = row_end(row);
    if (end - begin <= limit) {
        window.bytes = table_.substr(begin, end - begin);
        while (!window.bytes.empty() && is_line_break(window.bytes.back())) window.bytes.pop_back();
        return window;
    }
    // A tail that cannot be read is taken as text.
    const uint64_t length = text_end(row).value_or(end) - begin;
    window.cut = length > limit;
    window.bytes = table_.substr(begin, std::min(length, limit));
    return window;
}

std::string CsvModel::row_text(int row) const { return row_window(row).bytes; }

std::vector<std::string> CsvModel::row_cells(int row) const { return row_cells(row, SIZE_MAX, nullptr); }

std::vector<std::string> CsvModel::row_cells(int row, size_t max_cells, bool* window_cut) const {
    if (window_cut != nullptr) *window_cut = false;
    if (row < 0 || row >= row_count()) return {};
    const RowWindow window = row_window(row);
    if (window_cut != nullptr) *window_cut = window.cut;
    return split_cells(window.bytes, delimiter_, max_cells);
}

std::vector<std::string> CsvModel::header() const { return row_count() > 0 ? row_cells(0) : std::vector<std::string>{}; }

CsvModel::CellRead CsvModel::read_cell(int row, int column, uint64_t limit) const {
    CellRead result;
    if (row < 0 || row >= row_count() || column < 0) return result;

    struct Sink {
        CellRead& result;
        int target;
        uint64_t limit;
        int index = 0;

        bool text(std::string_view run) {
            if (index != target) return true;
            const uint64_t room = limit - result.bytes.size();
            if (run.size() > room) {
                result.bytes.append(run.substr(0, static_cast<size_t>(room)));
                result.cut = true;
                result.found = true;
                return false;
            }
            result.bytes.append(run);
            return true;
        }
        bool end_cell() {
            if (index == target) {
                result.found = true;
                return false;
            }
            ++index;
            return true;
        }
    } sink{result, column, limit};

    CsvCellParser parser(delimiter_);
    const std::optional<uint64_t> text_stop = text_end(row);
    if (!text_stop) {
        result.faulted = true;
        return result;
    }
    const uint64_t end = *text_stop;
    for (uint64_t at = row_begin(row); at < end; at += kReadPiece) {
        const std::optional<std::string> piece = table_.try_substr(at, std::min(kReadPiece, end - at));
        if (!piece) {
            result = CellRead{};
            result.faulted = true;
            return result;
        }
        if (!parser.feed(*piece, sink)) return result;
    }
    parser.finish(sink);
    return result;
}

// Columns -------------------------------------------------------------------------------

void CsvModel::settle_columns() {
    settled_ = true;
    if (row_count() == 0) {
        column_count_ = 0;
        numeric_cache_.clear();
        return;
    }
    if (!tab_forced_) detect_delimiter();
    bool more = false;
    const std::vector<std::string> cells = split_cells(row_window(0).bytes, delimiter_, kMaxColumns, &more);
    columns_cut_ = more;
    column_count_ = static_cast<int>(cells.size());
    numeric_cache_.assign(cells.size(), -1);
    provisional_.assign(cells.size(), 0);
    provisional_rows_ = -1;
}

void CsvModel::detect_delimiter() {
    const std::string row = row_window(0).bytes;
    uint64_t comma = 0, tab = 0, semicolon = 0, bar = 0;
    bool quoted = false;
    for (const char c : row) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            comma += c == ',';
            tab += c == '\t';
            semicolon += c == ';';
            bar += c == '|';
        }
    }
    if (bar > comma && bar > tab && bar > semicolon) {
        delimiter_ = '|';
    } else if (semicolon > comma && semicolon > tab) {
        delimiter_ = ';';
    } else if (tab > comma) {
        delimiter_ = '\t';
    } else {
        delimiter_ = ',';
    }
}

bool CsvModel::column_is_numeric(int column) const {
    if (column < 0 || column >= column_count_) return false;
    const auto c = static_cast<size_t>(column);
    if (numeric_cache_[c] < 0) test_numeric_columns();
    return numeric_cache_[c] >= 0 ? numeric_cache_[c] == 1 : provisional_[c] == 1;
}

// One pass over the sample rows answers every column still untested: each
// sampled row is parsed once, however many columns ask.
void CsvModel::test_numeric_columns() const {
    const int last = std::min(kNumericSample, row_count() - 1);
    if (last == provisional_rows_) return;
    const auto columns = static_cast<size_t>(column_count_);
    std::vector<signed char> state(columns, -1);  // -1 nothing seen, 0 failed, 1 passed
    for (int row = 1; row <= last; ++row) {
        const std::vector<std::string> cells = row_cells(row, columns, nullptr);
        for (size_t c = 0; c < std::min(cells.size(), columns); ++c) {
            if (numeric_cache_[c] >= 0 || state[c] == 0 || cells[c].empty()) continue;
            state[c] = is_numeric_cell(cells[c]) ? 1 : 0;
        }
    }
    // Rows still to come may hold a cell that fails; a failure is final.
    const bool sample_complete = complete_ || row_count() - 1 >= kNumericSample;
    provisional_.assign(columns, 0);
    for (size_t c = 0; c < columns; ++c) {
        if (numeric_cache_[c] >= 0) continue;
        if (state[c] == 0 || sample_complete) {
            numeric_cache_[c] = state[c] == 1 ? 1 : 0;
        } else {
            provisional_[c] = state[c] == 1 ? 1 : 0;
        }
    }
    provisional_rows_ = sample_complete ? -1 : last;
}

}  // namespace zun_app
