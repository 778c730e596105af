#include "editor/folding/indent_folds.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "editor/buffer/piece_table.h"

namespace editor {
namespace {

thread_local uint64_t lines_examined = 0;

uint32_t effective_tab(int tab_width) { return tab_width < 1 ? 4u : static_cast<uint32_t>(tab_width); }

// The walk over a line's leading blanks, fed one byte at a time.
struct IndentWalk {
    uint32_t tab;
    uint32_t columns = 0;
    bool blank = true;
    bool done = false;

    // False once the walk has ended: at a line break (the line stays blank)
    // or at any other byte that is not a space or tab.
    bool feed(char c) {
        constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
        if (c == ' ' || c == '\t') {
            const uint32_t step = c == ' ' ? 1 : tab - columns % tab;
            columns = columns > kMax - step ? kMax : columns + step;
            return true;
        }
        done = true;
        if (c != '\n' && c != '\r') blank = false;
        return false;
    }
};

}  // namespace

namespace detail {
uint64_t fold_lines_examined() { return lines_examined; }
}  // namespace detail

LineIndent line_indent(const PieceTable& table, uint32_t line, int tab_width) {
    if (line >= table.line_count()) return {};
    ++lines_examined;
    const uint64_t start = table.offset_of_line(line);
    const uint64_t size = table.size();
    if (start >= size) return {};
    IndentWalk walk{effective_tab(tab_width)};
    const bool read = table.for_each_chunk(start, size - start, [&walk](std::string_view chunk) {
        for (char c : chunk) {
            if (!walk.feed(c)) return false;
        }
        return true;
    });
    if (!read) return LineIndent{0, true, true};
    return {walk.columns, walk.blank};
}

bool is_fold_header(const PieceTable& table, uint32_t line, int tab_width) {
    const uint32_t count = table.line_count();
    if (line >= count) return false;
    const LineIndent header = line_indent(table, line, tab_width);
    if (header.blank) return false;
    const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(line) + kFoldLookahead, count - 1);
    for (uint64_t next = static_cast<uint64_t>(line) + 1; next <= end; ++next) {
        const LineIndent indent = line_indent(table, static_cast<uint32_t>(next), tab_width);
        if (indent.unreadable) return false;
        if (!indent.blank) return indent.columns > header.columns;
    }
    return false;
}

std::optional<FoldRange> fold_range_at(const PieceTable& table, uint32_t line, int tab_width) {
    const uint32_t count = table.line_count();
    if (line >= count) return std::nullopt;
    const LineIndent header = line_indent(table, line, tab_width);
    if (header.blank) return std::nullopt;
    uint32_t last = line;
    uint32_t blank_run = 0;
    for (uint64_t next = static_cast<uint64_t>(line) + 1; next < count; ++next) {
        const LineIndent indent = line_indent(table, static_cast<uint32_t>(next), tab_width);
        if (indent.unreadable) return std::nullopt;
        if (indent.blank) {
            if (++blank_run > kFoldLookahead) break;
            continue;
        }
        if (indent.columns <= header.columns) break;
        blank_run = 0;
        last = static_cast<uint32_t>(next);
    }
    if (last == line) return std::nullopt;
    return FoldRange{line, last};
}

std::optional<FoldRange> enclosing_fold_range(const PieceTable& table, uint32_t line, int tab_width) {
    const uint32_t count = table.line_count();
    if (line == 0 || line >= count) return std::nullopt;
    // A blank line lies in a body exactly when the next non-blank line below
    // it does (a fold runs on over blank lines only up to a deeper line), so
    // that line decides; a longer blank run than a fold passes over ends the
    // search.
    LineIndent reference = line_indent(table, line, tab_width);
    if (reference.blank) {
        const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(line) + kFoldLookahead + 1, count - 1);
        for (uint64_t below = static_cast<uint64_t>(line) + 1;
             below <= end && reference.blank && !reference.unreadable; ++below) {
            reference = line_indent(table, static_cast<uint32_t>(below), tab_width);
        }
    }
    if (reference.blank) return std::nullopt;  // unreadable lines are blank too
    if (reference.columns == 0) return std::nullopt;
    // The innermost fold holding the reference line is headed by the nearest
    // line above that is indented less.
    for (uint32_t header = line; header-- > 0;) {
        const LineIndent indent = line_indent(table, header, tab_width);
        if (indent.unreadable) return std::nullopt;
        if (indent.blank || indent.columns >= reference.columns) continue;
        const std::optional<FoldRange> fold = fold_range_at(table, header, tab_width);
        if (fold && fold->header < line && line <= fold->last) return fold;
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<FoldRange> compute_foldable_ranges(const PieceTable& table, int tab_width) {
    const uint32_t tab = effective_tab(tab_width);
    std::vector<LineIndent> lines;
    lines.reserve(table.line_count());
    IndentWalk walk{tab};
    const bool read = table.for_each_chunk(0, table.size(), [&](std::string_view chunk) {
        for (char c : chunk) {
            if (c == '\n') {
                lines.push_back({walk.columns, walk.blank});
                walk = IndentWalk{tab};
            } else if (!walk.done) {
                walk.feed(c);
            }
        }
    });
    if (!read) return {};
    lines.push_back({walk.columns, walk.blank});

    // A non-blank line's fold ends at the last non-blank line before the
    // first later non-blank line that is not indented deeper; a stack of
    // candidates finds that stop for every line in one backward pass.
    std::vector<uint32_t> non_blank;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].blank) non_blank.push_back(static_cast<uint32_t>(i));
    }
    std::vector<size_t> stop(non_blank.size());
    std::vector<size_t> pending;
    for (size_t k = non_blank.size(); k-- > 0;) {
        const uint32_t columns = lines[non_blank[k]].columns;
        while (!pending.empty() && lines[non_blank[pending.back()]].columns > columns) pending.pop_back();
        stop[k] = pending.empty() ? non_blank.size() : pending.back();
        pending.push_back(k);
    }
    std::vector<FoldRange> ranges;
    for (size_t k = 0; k < non_blank.size(); ++k) {
        if (stop[k] - 1 > k) ranges.push_back({non_blank[k], non_blank[stop[k] - 1]});
    }
    return ranges;
}

}  // namespace editor
