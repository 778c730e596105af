// Soft wrap of one paragraph (a document line without its line break) into
// visual rows that fit a pixel width, with the caret stops of every row.
// Pure functions: they keep no state and may run on any number of threads,
// each with its own measurer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "editor/layout/grapheme_segmenter.h"
#include "editor/layout/width_measurer.h"

namespace editor::layout {

// Segmentation proceeds in pieces of this many bytes, so a paragraph of any
// size is never segmented all at once.
inline constexpr uint64_t kWrapChunkBytes = 0x40000;  // 256 KiB

// Where continuation rows start.
enum class WrapIndentMode : int32_t {
    None = 0,  // at the left edge
    Same = 1,  // under the paragraph's first non-blank character
    Deep = 2,  // as Same, plus one tab width
};

// "same" and "deep" name the hanging modes; anything else is None.
WrapIndentMode wrap_indent_mode_from_name(std::string_view name);

// One visual row. Offsets are relative to the paragraph; rows are contiguous.
struct VisualLine {
    uint64_t start = 0;
    uint64_t end = 0;     // byte after the row's last cluster
    double width = 0;      // pen x after the last cluster, trailing blanks included
    double indent = 0;     // 0 on the first row, the paragraph's indent after it
    // Caret stops: x relative to the row start (indent excluded) and the byte
    // offset at each; first {0, start}, then one per cluster end.
    std::vector<double> stop_x;
    std::vector<uint64_t> stop_byte;
};

struct ParagraphLayout {
    uint64_t layout_generation = 0;    // set by the layout manager
    uint64_t measurer_generation = 0;  // the measurer's generation when wrapped
    uint64_t indent_generation = 0;    // set by the layout manager
    double width = 0;                   // the wrap width
    double indent = 0;                  // hanging indent in pixels
    std::vector<VisualLine> lines;     // never empty after a wrap
};

// A zero or negative width puts one cluster of positive width on each row.
// The tab width is used as given. Every text lays out, invalid UTF-8
// included; only a segmenter that reports a cluster beyond its text makes
// these throw std::out_of_range.
ParagraphLayout wrap_paragraph(std::string_view text, double width, const IWidthMeasurer& measurer,
                               const IGraphemeSegmenter& segmenter, int tab_width, WrapIndentMode mode,
                               bool cell_grid);

// The number of rows wrap_paragraph gives for the same arguments, with
// memory bounded by one piece and the clusters of the current row. It
// saturates at the largest int.
int wrap_row_count(std::string_view text, double width, const IWidthMeasurer& measurer,
                   const IGraphemeSegmenter& segmenter, int tab_width, WrapIndentMode mode, bool cell_grid);

namespace detail {

// wrap_paragraph with a chosen segmentation piece size (at least 1 byte is
// used); pieces end on code-point boundaries.
ParagraphLayout wrap_paragraph_chunked(std::string_view text, double width, const IWidthMeasurer& measurer,
                                       const IGraphemeSegmenter& segmenter, int tab_width, uint64_t chunk,
                                       WrapIndentMode mode, bool cell_grid);

int wrap_row_count_chunked(std::string_view text, double width, const IWidthMeasurer& measurer,
                           const IGraphemeSegmenter& segmenter, int tab_width, uint64_t chunk,
                           WrapIndentMode mode, bool cell_grid);

// The advance of one cluster at pen x (measured from the row start) by the
// rule every row uses: a lone TAB moves to the next tab stop, the cell grid
// counts cells, anything else is measured. For code that walks a paragraph's
// clusters itself and must agree with the wrap to the bit.
double cluster_advance(std::string_view cluster, double x, const IWidthMeasurer& measurer, int tab_width,
                      bool cell_grid);

}  // namespace detail

}  // namespace editor::layout
