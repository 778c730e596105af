// Where a caret may stand and how it steps, read straight from the piece
// table: by code point, with a CR LF pair as one unit (no caret stop, move or
// deletion ever splits it, which keeps the line endings of raw CRLF files
// intact), by word and by display column. Word and column searches look at a
// bounded window around the caret, so a single multi-gigabyte line is never
// copied whole.
#pragma once

#include <cstdint>

namespace editor {
class PieceTable;
namespace layout {
class IGraphemeSegmenter;
}
}  // namespace editor

namespace zun_app {

// The most that a word search or a column walk reads from one line.
inline constexpr uint64_t kCaretWindowBytes = uint64_t{64} << 10;

struct ByteSpan {
    uint64_t start = 0;
    uint64_t end = 0;

    friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// `pos` lies between a CR and the LF right after it.
bool is_inside_crlf(const editor::PieceTable& table, uint64_t pos);
// `pos`, or the offset before the CR when it lies inside a CR LF pair.
uint64_t snap_out_of_crlf(const editor::PieceTable& table, uint64_t pos);

// One step back (0 stays 0): over a CR LF pair as a whole, otherwise to the
// nearest of the four bytes before `pos` that is not a UTF-8 continuation
// byte, or one byte when all four are.
uint64_t prev_caret_stop(const editor::PieceTable& table, uint64_t pos);
// One step forward (the size stays): over a CR LF pair as a whole,
// otherwise by the length its lead byte announces (one for anything that is
// no lead byte), never past the size.
uint64_t next_caret_stop(const editor::PieceTable& table, uint64_t pos);
// The grapheme cluster boundary after / before `pos` within its line (a CR
// LF pair and the line break as with the code-point steps), so that a caret
// never lands inside an emoji sequence or before a combining mark. The
// clusters are read from at most kClusterWindowBytes around the caret.
inline constexpr uint64_t kClusterWindowBytes = 1024;
uint64_t next_cluster_stop(const editor::PieceTable& table, const editor::layout::IGraphemeSegmenter& segmenter,
                           uint64_t pos);
uint64_t prev_cluster_stop(const editor::PieceTable& table, const editor::layout::IGraphemeSegmenter& segmenter,
                           uint64_t pos);
// What Delete erases without a selection: the cluster after the caret.
ByteSpan delete_cluster_span(const editor::PieceTable& table, const editor::layout::IGraphemeSegmenter& segmenter,
                             uint64_t pos);

// What Backspace and Delete erase at a caret without a selection: the step
// before or after it; both give the whole pair at a position inside a CR LF.
ByteSpan backspace_span(const editor::PieceTable& table, uint64_t pos);
ByteSpan delete_span(const editor::PieceTable& table, uint64_t pos);

// Where the text of `line` ends: before its LF and a CR right before that
// LF; the size on the last line (a lone CR there is text).
uint64_t line_content_end(const editor::PieceTable& table, uint32_t line);

// The start of the word before `pos`, not before `line_start` (word bytes as
// TextHitTest has them); at most kCaretWindowBytes back.
uint64_t word_start_before(const editor::PieceTable& table, uint64_t line_start, uint64_t pos);
// The end of the word after `pos`, not after `content_end`; at most
// kCaretWindowBytes ahead. `pos` itself when it is at or past `content_end`.
uint64_t word_end_after(const editor::PieceTable& table, uint64_t pos, uint64_t content_end);

// The display column of `pos` in the line starting at `line_start`, as
// TextHitTest counts it. Beyond the window the bytes before it count as
// one column each, so a column is exact for any text within 64 KiB of the
// line start and for plain ASCII without TABs anywhere.
int visual_column_at(const editor::PieceTable& table, uint64_t line_start, uint64_t pos, int tab_width);
// The offset where `column` starts in the line [line_start, content_end),
// the inverse of visual_column_at under the same rule.
uint64_t offset_of_visual_column(const editor::PieceTable& table, uint64_t line_start, uint64_t content_end,
                                 int column, int tab_width);

}  // namespace zun_app
