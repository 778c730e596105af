#include "app/text_view/editing/caret_steps.h"

#include <algorithm>
#include <string>

#include "app/text_view/measure/text_hit_testing.h"
#include "editor/buffer/piece_table.h"
#include "editor/encoding/utf8_sequence.h"
#include "editor/layout/grapheme_segmenter.h"

#include <vector>

namespace zun_app {

namespace {

// Word searches start small and widen up to the window, so carets in short
// lines read a few hundred bytes however long their neighbours are.
constexpr uint64_t kFirstWordWindow = 256;

using editor::encoding::is_utf8_continuation;

uint64_t lead_length(unsigned char lead) {
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 1;
}

// The first index at or after `i` (below `limit`) that is not a
// continuation byte; at most three are skipped, as a code point has no more.
uint64_t skip_continuations(const std::string& text, uint64_t i, uint64_t limit) {
    for (int k = 0; k < 3 && i < limit && i < text.size() && is_utf8_continuation(text[i]); ++k)
        ++i;
    return i;
}

int effective_tab(int tab_width) { return tab_width < 1 ? 4 : tab_width; }

}  // namespace

bool is_inside_crlf(const editor::PieceTable& table, uint64_t pos) {
    if (pos == 0 || pos >= table.size()) return false;
    const std::string pair = table.substr(pos - 1, 2);
    return pair.size() == 2 && pair[0] == '\r' && pair[1] == '\n';
}

uint64_t snap_out_of_crlf(const editor::PieceTable& table, uint64_t pos) {
    return is_inside_crlf(table, pos) ? pos - 1 : pos;
}

uint64_t prev_caret_stop(const editor::PieceTable& table, uint64_t pos) {
    pos = std::min(pos, table.size());
    if (pos == 0) return 0;
    const uint64_t n = std::min<uint64_t>(pos, 4);
    const std::string before = table.substr(pos - n, n);
    if (before.size() != n) return pos - 1;
    const auto back = [&](uint64_t k) { return static_cast<unsigned char>(before[n - k]); };
    if (n >= 2 && back(1) == '\n' && back(2) == '\r') return pos - 2;
    for (uint64_t k = 1; k <= n; ++k) {
        if (!is_utf8_continuation(back(k))) return pos - k;
    }
    return pos - 1;
}

uint64_t next_caret_stop(const editor::PieceTable& table, uint64_t pos) {
    const uint64_t size = table.size();
    if (pos >= size) return size;
    const std::string ahead = table.substr(pos, 4);
    if (ahead.empty()) return pos + 1;
    if (ahead.size() >= 2 && ahead[0] == '\r' && ahead[1] == '\n') return pos + 2;
    return std::min(size, pos + lead_length(static_cast<unsigned char>(ahead[0])));
}

namespace {

// The clusters of the line around `pos`: from the line start when it is
// near, else from a code point start up to the window before it.
struct ClusterWindow {
    uint64_t from = 0;
    std::vector<editor::layout::GraphemeInfo> clusters;
};

ClusterWindow clusters_around(const editor::PieceTable& table, const editor::layout::IGraphemeSegmenter& segmenter,
                              uint64_t pos) {
    ClusterWindow w;
    const uint32_t line = table.line_at(pos);
    const uint64_t line_start = std::min(table.offset_of_line(line), pos);
    const uint64_t content_end = std::max(line_content_end(table, line), pos);
    w.from = pos - line_start > kClusterWindowBytes ? pos - kClusterWindowBytes : line_start;
    const uint64_t to = std::min(content_end, pos + kClusterWindowBytes);
    std::string text = table.substr(w.from, to - w.from);
    const uint64_t skip = skip_continuations(text, 0, text.size());
    w.from += skip;
    text.erase(0, static_cast<size_t>(skip));
    segmenter.segment(text, w.clusters);
    return w;
}

bool at_line_break(const editor::PieceTable& table, uint64_t pos) {
    const std::string ahead = table.substr(pos, 1);
    return ahead.empty() || ahead[0] == '\n' || (ahead[0] == '\r' && is_inside_crlf(table, pos + 1));
}

}  // namespace

uint64_t next_cluster_stop(const editor::PieceTable& table, const editor::layout::IGraphemeSegmenter& segmenter,
                           uint64_t pos) {
    pos = std::min(pos, table.size());
    if (is_inside_crlf(table, pos) || at_line_break(table, pos)) return next_caret_stop(table, pos);
    const ClusterWindow w = clusters_around(table, segmenter, pos);
    for (const editor::layout::GraphemeInfo& g : w.clusters) {
        const uint64_t end = w.from + g.offset + g.length;
        // Never less than a code point (a truncated sequence is one step).
        if (end > pos) return std::max(end, next_caret_stop(table, pos));
    }
    return next_caret_stop(table, pos);
}

uint64_t prev_cluster_stop(const editor::PieceTable& table, const editor::layout::IGraphemeSegmenter& segmenter,
                           uint64_t pos) {
    pos = std::min(pos, table.size());
    if (pos == 0) return 0;
    const uint64_t step = prev_caret_stop(table, pos);
    // Over a line break, or to the line's start: nothing to segment.
    if (at_line_break(table, step) || is_inside_crlf(table, pos)) return step;
    const ClusterWindow w = clusters_around(table, segmenter, pos);
    uint64_t best = step;
    for (const editor::layout::GraphemeInfo& g : w.clusters) {
        const uint64_t start = w.from + g.offset;
        if (start >= pos) break;
        best = start;
    }
    return std::min(best, step);
}

ByteSpan delete_cluster_span(const editor::PieceTable& table, const editor::layout::IGraphemeSegmenter& segmenter,
                             uint64_t pos) {
    pos = std::min(pos, table.size());
    if (is_inside_crlf(table, pos)) return {pos - 1, pos + 1};
    return {pos, next_cluster_stop(table, segmenter, pos)};
}

ByteSpan backspace_span(const editor::PieceTable& table, uint64_t pos) {
    pos = std::min(pos, table.size());
    if (is_inside_crlf(table, pos)) return {pos - 1, pos + 1};
    return {prev_caret_stop(table, pos), pos};
}

ByteSpan delete_span(const editor::PieceTable& table, uint64_t pos) {
    pos = std::min(pos, table.size());
    if (is_inside_crlf(table, pos)) return {pos - 1, pos + 1};
    return {pos, next_caret_stop(table, pos)};
}

uint64_t line_content_end(const editor::PieceTable& table, uint32_t line) {
    const uint64_t size = table.size();
    if (uint64_t{line} + 1 >= table.line_count()) return size;
    const uint64_t start = table.offset_of_line(line);
    uint64_t end = table.offset_of_line(line + 1);
    if (end <= start) return start;
    // While the index is still being built the next line's start may be an
    // estimate; only a real LF (and a CR before it) is taken off.
    const uint64_t tail = std::min<uint64_t>(2, end - start);
    const std::string last = table.substr(end - tail, tail);
    if (!last.empty() && last.back() == '\n') {
        --end;
        if (last.size() == 2 && last[0] == '\r') --end;
    }
    return end;
}

uint64_t word_start_before(const editor::PieceTable& table, uint64_t line_start, uint64_t pos) {
    pos = std::min(pos, table.size());
    if (pos <= line_start) return pos;
    for (uint64_t window = kFirstWordWindow;; window *= 4) {
        window = std::min(window, kCaretWindowBytes);
        const uint64_t from = pos - std::min(pos - line_start, window);
        const std::string text = table.substr(from, pos - from);
        const uint64_t p = TextHitTest::word_start_before(text, text.size());
        // p > 0: the search met the byte before a word inside the window.
        if (p > 0 || from == line_start) return from + p;
        if (window == kCaretWindowBytes) return from + skip_continuations(text, 0, text.size());
    }
}

uint64_t word_end_after(const editor::PieceTable& table, uint64_t pos, uint64_t content_end) {
    content_end = std::min(content_end, table.size());
    if (pos >= content_end) return pos;
    for (uint64_t window = kFirstWordWindow;; window *= 4) {
        window = std::min(window, kCaretWindowBytes);
        const uint64_t to = pos + std::min(content_end - pos, window);
        // Three bytes more show whether the window's end splits a code point.
        const std::string text = table.substr(pos, to - pos + 3);
        const uint64_t length = std::min<uint64_t>(to - pos, text.size());
        const uint64_t e = TextHitTest::word_end_after(std::string_view(text).substr(0, length), 0);
        if (e < length || to == content_end) return pos + e;
        if (window == kCaretWindowBytes) {
            uint64_t cut = e;
            for (int k = 0; k < 3 && cut > 1 && cut < text.size() &&
                            is_utf8_continuation(static_cast<unsigned char>(text[cut]));
                 ++k)
                --cut;
            return pos + cut;
        }
    }
}

int visual_column_at(const editor::PieceTable& table, uint64_t line_start, uint64_t pos, int tab_width) {
    if (pos <= line_start) return 0;
    const int tab = effective_tab(tab_width);
    const uint64_t bytes = pos - line_start;
    if (bytes <= kCaretWindowBytes) {
        const std::string text = table.substr(line_start, bytes);
        return TextHitTest::visual_col_of_position(text, text.size(), tab);
    }
    // The window starts on a tab stop, so the TABs inside it land where
    // they would if the bytes before it were one column each.
    uint64_t base = bytes - kCaretWindowBytes;
    base -= base % static_cast<uint64_t>(tab);
    const std::string text = table.substr(line_start + base, bytes - base);
    const uint64_t skip = skip_continuations(text, 0, text.size());
    const int64_t column = int64_t(base + skip) +
                           TextHitTest::visual_col_of_position(std::string_view(text).substr(skip), text.size(), tab);
    return static_cast<int>(std::min<int64_t>(column, INT32_MAX));
}

uint64_t offset_of_visual_column(const editor::PieceTable& table, uint64_t line_start, uint64_t content_end,
                                 int column, int tab_width) {
    content_end = std::min(content_end, table.size());
    if (column < 1 || content_end <= line_start) return line_start;
    const int tab = effective_tab(tab_width);
    const uint64_t length = content_end - line_start;
    uint64_t base = 0;
    if (uint64_t(column) > kCaretWindowBytes) {
        base = uint64_t(column) - kCaretWindowBytes;
        base -= base % static_cast<uint64_t>(tab);
        if (base >= length) return content_end;
    }
    const int remaining = static_cast<int>(uint64_t(column) - base);
    // A column is at least one byte, a code point at most four.
    const uint64_t read = std::min<uint64_t>(length - base, 4 * uint64_t(remaining) + 4);
    const std::string text = table.substr(line_start + base, read);
    const uint64_t skip = base == 0 ? 0 : skip_continuations(text, 0, text.size());
    const int wanted = remaining - static_cast<int>(skip);
    return line_start + base + skip +
           TextHitTest::position_of_visual_col(std::string_view(text).substr(skip), wanted, tab);
}

}  // namespace zun_app
