// Every file, line and match of a find-in-files run in flat arrays, behind a
// list of rows: each file a header row followed by one row per matching line
// unless it is collapsed. Per line two 32-bit numbers, per match two; line
// texts only for files whose texts came with the result. A plain value,
// GUI thread only.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "app/search_panel/worker/search_records.h"

namespace zun_app {

class SearchResultStore {
public:
    struct LineRec {
        uint32_t line0 = 0;        // zero-based line in its file
        uint32_t first_match = 0;  // index into the spans of the line's first match
    };
    struct Row {
        bool is_line = false;  // false: a file header
        int32_t file = 0;
        int32_t line = -1;  // within the file; -1 for a header
    };

    void clear();
    // Appends the file (collapsed when collapse_new is set) with its header
    // row; its index, or -1 when the files and lines, every one expanded,
    // fill kMaxResultRows rows already.
    int32_t add_file(StoredFile file);
    // Makes room for this many more files, lines and matches in one step,
    // so that a large batch moves each array at most once.
    void reserve_more(size_t files, size_t lines, size_t matches);
    // Appends a line to `file` when it is the last file; ignored otherwise,
    // and when the rows or the matches would pass their 32-bit range.
    void add_line(int32_t file, uint32_t line0, std::span<const MatchSpan> matches, const QString& text);

    int32_t file_count() const { return int32_t(files_.size()); }
    uint64_t match_count() const { return spans_.size(); }
    int32_t row_count() const { return int32_t(row_count_); }
    uint64_t line_total() const { return lines_.size(); }
    // How many more files and lines (as rows, every file expanded), and how
    // many more matches, the store takes.
    uint64_t rows_left() const { return uint64_t(kMaxResultRows) - files_.size() - lines_.size(); }
    uint64_t spans_left() const { return uint64_t(std::numeric_limits<uint32_t>::max()) - spans_.size(); }

    // Preconditions, which callers check: 0 <= file < file_count,
    // 0 <= line < line_count(file), 0 <= row < row_count.
    const StoredFile& file(int32_t file) const { return files_[size_t(file)]; }
    uint32_t first_line(int32_t file) const { return first_line_[size_t(file)]; }
    int32_t line_count(int32_t file) const;
    int32_t rows_of(int32_t file) const { return collapsed(file) ? 1 : line_count(file) + 1; }
    bool collapsed(int32_t file) const { return collapsed_[size_t(file)] != 0; }
    int32_t row_start(int32_t file) const { return row_start_[size_t(file)]; }
    uint32_t line0(int32_t file, int32_t line) const { return lines_[global(file, line)].line0; }
    std::span<const MatchSpan> matches(int32_t file, int32_t line) const;
    // A null string when the store holds no text for the line.
    QString stored_text(int32_t file, int32_t line) const;
    Row row(int32_t row) const;
    uint64_t matches_before_row(int32_t row) const;
    // Bytes held: the arrays' capacities, the paths and folders, the texts.
    uint64_t memory_estimate() const;

    void set_collapsed(int32_t file, bool collapsed);
    // Every file; collapse_new is left as it is.
    void set_all_collapsed(bool collapsed);
    void set_collapse_new(bool collapsed) { collapse_new_ = collapsed; }
    bool collapse_new() const { return collapse_new_; }
    void recompute_rows();

private:
    // Files and lines together, as rows with every file expanded, stay
    // within kMaxResultRows.
    bool room_for_row() const { return rows_left() > 0; }
    size_t global(int32_t file, int32_t line) const { return size_t(first_line_[size_t(file)]) + size_t(line); }

    std::vector<StoredFile> files_;
    std::vector<uint32_t> first_line_;
    std::vector<uint8_t> collapsed_;
    std::vector<int32_t> row_start_;
    uint32_t row_count_ = 0;
    bool collapse_new_ = false;
    std::vector<LineRec> lines_;
    std::vector<MatchSpan> spans_;
    QHash<int32_t, QString> texts_;  // by global line, for files with texts only
};

}  // namespace zun_app
