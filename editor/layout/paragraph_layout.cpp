#include "editor/layout/paragraph_layout.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "editor/layout/cell_width.h"
#include "editor/encoding/utf8_sequence.h"

namespace editor::layout {
namespace {

struct Metrics {
    Metrics(const IWidthMeasurer& measurer, int tab_width, bool cell_grid)
        : measurer(measurer), tab_width(tab_width), cell_grid(cell_grid), space(measurer.space_advance()) {}

    const IWidthMeasurer& measurer;
    int tab_width;
    bool cell_grid;
    double space;  // the measurer's space advance, asked once
};

// Tab stops are counted from the row's own start; a TAB at a stop advances a
// whole pitch.
double tab_advance(const Metrics& m, double x) {
    const double space = m.space;
    const double pitch = space * static_cast<double>(m.tab_width);
    if (pitch <= 0) return space;
    return std::floor(x / pitch) * pitch + pitch - x;
}

// cells_for_cluster of every one-byte ASCII cluster, looked up once: the
// cell grid asks for it at nearly every cluster of most text.
const std::array<int, 128>& ascii_cells() {
    static const std::array<int, 128> table = [] {
        std::array<int, 128> cells{};
        for (size_t c = 0; c < cells.size(); ++c) {
            const char byte = static_cast<char>(c);
            cells[c] = cells_for_cluster(std::string_view(&byte, 1));
        }
        return cells;
    }();
    return table;
}

int cluster_cells(std::string_view cluster) {
    if (cluster.size() == 1 && static_cast<unsigned char>(cluster[0]) < 0x80)
        return ascii_cells()[static_cast<unsigned char>(cluster[0])];
    return cells_for_cluster(cluster);
}

double advance_at(const Metrics& m, std::string_view cluster, double x) {
    if (cluster.size() == 1 && cluster[0] == '\t') return tab_advance(m, x);
    if (m.cell_grid && !is_right_to_left_cluster(cluster)) return static_cast<double>(cluster_cells(cluster)) * m.space;
    return m.measurer.advance(cluster);
}

double compute_indent_px(std::string_view text, double width, const Metrics& m, WrapIndentMode mode) {
    if (mode != WrapIndentMode::Same && mode != WrapIndentMode::Deep) return 0;
    double x = 0;
    for (char c : text) {
        if (c == ' ') {
            x += m.space;
        } else if (c == '\t') {
            x += tab_advance(m, x);
        } else {
            break;
        }
    }
    if (mode == WrapIndentMode::Deep) x += m.space * static_cast<double>(m.tab_width);
    return std::max(0.0, std::min(0.5 * width, x));
}

using encoding::is_utf8_continuation;

// The clusters of a paragraph not yet placed in an emitted row, segmented
// piece by piece as the row loop asks for them. Offsets are relative to the
// paragraph.
class ClusterStream {
public:
    ClusterStream(std::string_view text, const IGraphemeSegmenter& segmenter, uint64_t chunk)
        : text_(text), segmenter_(segmenter), chunk_(std::max<uint64_t>(chunk, 1)) {}

    // Makes buffered cluster i exist; false when the text runs out first.
    bool ensure(size_t i) {
        while (buffered() <= i) {
            if (cursor_ >= text_.size()) return false;
            refill();
        }
        return true;
    }
    size_t buffered() const { return buffer_.size() - head_; }
    const GraphemeInfo& at(size_t i) const { return buffer_[head_ + i]; }
    std::string_view bytes(const GraphemeInfo& g) const { return text_.substr(g.offset, g.length); }
    void drop(size_t n) { head_ += n; }

private:
    uint64_t piece_end() const {
        const uint64_t size = text_.size();
        if (size - cursor_ <= chunk_) return size;
        uint64_t end = cursor_ + chunk_;
        // A code point has at most three continuation bytes; stopping after
        // three keeps a run of stray ones from growing the piece.
        for (int k = 0; k < 3 && end < size && is_utf8_continuation(text_[end]); ++k) ++end;
        return end;
    }

    // Clamps lengths to the piece, rebases offsets onto the paragraph and
    // takes away a break opportunity at the piece's end.
    void adopt(std::vector<GraphemeInfo>& fresh, uint64_t piece_size) const {
        for (GraphemeInfo& g : fresh) {
            if (g.offset > piece_size) throw std::out_of_range("grapheme segmenter reported a cluster beyond its text");
            g.length = std::min(g.length, piece_size - g.offset);
            g.offset += cursor_;
        }
        if (!fresh.empty()) fresh.back().break_after = false;
    }

    void refill() {
        const uint64_t end = piece_end();
        const std::string_view piece = text_.substr(cursor_, end - cursor_);
        std::vector<GraphemeInfo> fresh;
        const size_t pending = buffered();
        if (pending <= piece.size()) {
            // The usual case: few clusters carried. Release the consumed
            // buffer before segmenting so only one piece is held at a time.
            std::vector<GraphemeInfo> carry(buffer_.begin() + static_cast<ptrdiff_t>(head_), buffer_.end());
            std::vector<GraphemeInfo>().swap(buffer_);
            head_ = 0;
            fresh.reserve(piece.size() + carry.size());
            segmenter_.segment(piece, fresh);
            adopt(fresh, piece.size());
            fresh.insert(fresh.begin(), carry.begin(), carry.end());
            buffer_ = std::move(fresh);
        } else {
            // A row longer than a piece: grow the buffer instead of copying it.
            if (head_ > 0) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(head_));
                head_ = 0;
            }
            segmenter_.segment(piece, fresh);
            adopt(fresh, piece.size());
            buffer_.insert(buffer_.end(), fresh.begin(), fresh.end());
        }
        cursor_ = end;
    }

    std::string_view text_;
    const IGraphemeSegmenter& segmenter_;
    uint64_t chunk_;
    uint64_t cursor_ = 0;  // how far the paragraph has been segmented
    std::vector<GraphemeInfo> buffer_;
    size_t head_ = 0;      // clusters before it were placed in a row
};

// The pen x after the first n buffered clusters, from x = 0; with `pen`,
// also the pen x after each of them.
double measure_run(const ClusterStream& s, const Metrics& m, size_t n, std::vector<double>* pen) {
    double x = 0;
    for (size_t k = 0; k < n; ++k) {
        x += advance_at(m, s.bytes(s.at(k)), x);
        if (pen != nullptr) pen->push_back(x);
    }
    return x;
}

// Collects row records. The row loop hands over the pen x after each
// cluster of the row, measured from the row start as the row places them.
struct LayoutSink {
    static constexpr bool kCountOnly = false;
    std::vector<VisualLine>& lines;

    void row(const ClusterStream& s, size_t n, uint64_t start, double indent, const std::vector<double>& pen) {
        VisualLine line;
        line.start = start;
        line.end = start;
        line.indent = indent;
        line.stop_x.reserve(n + 1);
        line.stop_byte.reserve(n + 1);
        line.stop_x.push_back(0);
        line.stop_byte.push_back(start);
        for (size_t k = 0; k < n; ++k) {
            const GraphemeInfo& g = s.at(k);
            line.end = g.offset + g.length;
            line.stop_x.push_back(pen[k]);
            line.stop_byte.push_back(line.end);
        }
        line.width = n > 0 ? pen[n - 1] : 0.0f;
        lines.push_back(std::move(line));
    }
};

// Counts rows, keeping no row data.
struct CountSink {
    static constexpr bool kCountOnly = true;
    uint64_t rows = 0;
    void row(const ClusterStream&, size_t, uint64_t, double, const std::vector<double>&) { ++rows; }
};

// The row loop shared by the layout and the count. A row is full at the
// first cluster that takes x strictly past the limit; it then ends after the
// last break candidate, or before the overflowing cluster when there is none,
// and the clusters between the candidate and the overflow carry over.
//
// The count drops clusters as soon as they are sure to stay in the current
// row (everything up to the latest candidate, or everything so far while
// there is none), so it buffers only the clusters that might still carry.
template <class Sink>
void wrap_core(ClusterStream& s, const Metrics& m, double width, double indent, Sink& sink) {
    double limit = width;
    uint64_t row_start = 0;
    bool first_row = true;
    double x = 0;
    size_t i = 0;
    bool has_candidate = false;
    size_t candidate_end = 0;  // clusters the row takes if it ends now
    // The layout's only: the pen x after each of the first i buffered
    // clusters (those the row holds so far).
    std::vector<double> pen;
    while (s.ensure(i)) {
        const GraphemeInfo& g = s.at(i);
        const double w = advance_at(m, s.bytes(g), x);
        bool full = false;
        if (x > 0) {
            x += w;
            full = x > limit;
        } else {
            x += w;  // a row always takes its first cluster of positive width
        }
        if (!full) {
            const bool is_candidate = g.break_after;
            ++i;
            if constexpr (!Sink::kCountOnly) pen.push_back(x);
            if (is_candidate) {
                has_candidate = true;
                candidate_end = i;
            }
            if constexpr (Sink::kCountOnly) {
                if (!has_candidate || candidate_end == i) {
                    s.drop(i);
                    i = 0;
                    candidate_end = 0;
                }
            }
            continue;
        }
        const size_t take = has_candidate ? candidate_end : i;
        sink.row(s, take, row_start, first_row ? 0.0f : indent, pen);
        row_start = s.at(take).offset;
        s.drop(take);
        first_row = false;
        limit = width - indent;
        i -= take;  // carried clusters; cluster i is measured again
        pen.clear();
        x = measure_run(s, m, i, Sink::kCountOnly ? nullptr : &pen);
        has_candidate = false;
        candidate_end = 0;
        if constexpr (Sink::kCountOnly) {
            s.drop(i);
            i = 0;
        }
    }
    sink.row(s, s.buffered(), row_start, first_row ? 0.0f : indent, pen);
}

}  // namespace

WrapIndentMode wrap_indent_mode_from_name(std::string_view name) {
    if (name == "same") return WrapIndentMode::Same;
    if (name == "deep") return WrapIndentMode::Deep;
    return WrapIndentMode::None;
}

namespace detail {

ParagraphLayout wrap_paragraph_chunked(std::string_view text, double width, const IWidthMeasurer& measurer,
                                       const IGraphemeSegmenter& segmenter, int tab_width, uint64_t chunk,
                                       WrapIndentMode mode, bool cell_grid) {
    const Metrics m{measurer, tab_width, cell_grid};
    ParagraphLayout layout;
    layout.measurer_generation = measurer.generation();
    layout.width = width;
    layout.indent = compute_indent_px(text, width, m, mode);
    ClusterStream stream(text, segmenter, chunk);
    LayoutSink sink{layout.lines};
    wrap_core(stream, m, width, layout.indent, sink);
    return layout;
}

int wrap_row_count_chunked(std::string_view text, double width, const IWidthMeasurer& measurer,
                           const IGraphemeSegmenter& segmenter, int tab_width, uint64_t chunk,
                           WrapIndentMode mode, bool cell_grid) {
    const Metrics m{measurer, tab_width, cell_grid};
    ClusterStream stream(text, segmenter, chunk);
    CountSink sink;
    wrap_core(stream, m, width, compute_indent_px(text, width, m, mode), sink);
    return static_cast<int>(std::min<uint64_t>(sink.rows, INT_MAX));
}

double cluster_advance(std::string_view cluster, double x, const IWidthMeasurer& measurer, int tab_width,
                      bool cell_grid) {
    return advance_at(Metrics{measurer, tab_width, cell_grid}, cluster, x);
}

}  // namespace detail

ParagraphLayout wrap_paragraph(std::string_view text, double width, const IWidthMeasurer& measurer,
                               const IGraphemeSegmenter& segmenter, int tab_width, WrapIndentMode mode,
                               bool cell_grid) {
    return detail::wrap_paragraph_chunked(text, width, measurer, segmenter, tab_width, kWrapChunkBytes, mode,
                                          cell_grid);
}

int wrap_row_count(std::string_view text, double width, const IWidthMeasurer& measurer,
                   const IGraphemeSegmenter& segmenter, int tab_width, WrapIndentMode mode, bool cell_grid) {
    return detail::wrap_row_count_chunked(text, width, measurer, segmenter, tab_width, kWrapChunkBytes, mode,
                                          cell_grid);
}

}  // namespace editor::layout
