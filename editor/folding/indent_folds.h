// Folds from indentation: a line heads a fold when the next non-blank line is
// indented deeper, and the fold runs over the following lines indented deeper
// than the header. Blank lines never start, end or limit a fold by their own
// indent. Everything reads the piece table line by line, and only the leading
// blanks of each line; a tab width below 1 counts as 4.
//
// A read of a mapped file that faults (the file was cut underneath) gives no
// folds at all rather than folds made of the lines read before the fault:
// false, nothing, or an empty list. The table's read_faulted() is then set,
// which is what the view shows.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/folding/fold_range.h"

namespace editor {

class PieceTable;

struct LineIndent {
    uint32_t columns = 0;  // a space adds 1, a tab moves to the next multiple of the tab width
    bool blank = true;     // only spaces and tabs (or nothing, or beyond the last line)
    bool unreadable = false;  // the line's bytes could not be read (then blank, 0 columns)

    friend bool operator==(const LineIndent&, const LineIndent&) = default;
};

// Lines examined ahead (or above) by these queries are bounded: a header is
// decided within this many following lines, and a fold ends after a run of
// more blank lines than this.
inline constexpr uint32_t kFoldLookahead = 4096;

LineIndent line_indent(const PieceTable& table, uint32_t line, int tab_width);
bool is_fold_header(const PieceTable& table, uint32_t line, int tab_width);
std::optional<FoldRange> fold_range_at(const PieceTable& table, uint32_t line, int tab_width);
// The innermost fold whose body holds the line.
std::optional<FoldRange> enclosing_fold_range(const PieceTable& table, uint32_t line, int tab_width);
// Every indentation fold of the document, in header order; blank runs do not
// limit these.
std::vector<FoldRange> compute_foldable_ranges(const PieceTable& table, int tab_width);

namespace detail {
// How many lines line_indent has examined on this thread (for benchmarks).
uint64_t fold_lines_examined();
}  // namespace detail

}  // namespace editor
