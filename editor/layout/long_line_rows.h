// The rows of one paragraph too long to lay out whole (a minified file, a
// log without line breaks). The paragraph is never copied: it is read piece
// by piece from its piece table, segmented in the same pieces the wrap uses
// and broken into rows by the same rules, so every row and caret stop equals
// what wrap_paragraph would give for the whole text. Pieces are held in the
// segmenter's compact form (a flag a byte, records only for clusters longer
// than a byte), and runs of one-byte clusters are read from the bytes. Only
// row boundaries are kept, and sparsely: a checkpoint every window of bytes
// holds what the row loop needs to resume there, so any row is found again
// by walking at most a couple of windows. A row's caret stops are computed
// from its own bytes when asked for: whole for a row up to one window, and
// piece by piece, with the pen x remembered at each piece start, for a
// longer row.
//
// With wrap off the paragraph is one row from its first byte to its last.
//
// With a deferred pass the constructor walks nothing: the rows and the pen x
// are known exactly up to where the pass has reached (advance_pass, or a
// pass run elsewhere and adopted), and beyond it they are estimated as if
// every byte were one cell of a monospace font; each query then costs at
// most a couple of pieces, whatever the paragraph's length.
//
// Positions are byte offsets within the paragraph. Caret stops of long rows
// are searched on the premise that advances are never negative, which holds
// for every measurer of this system. Used on one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/layout/grapheme_segmenter.h"
#include "editor/layout/paragraph_layout.h"
#include "editor/layout/width_measurer.h"

namespace editor {
class PieceTable;
}

namespace editor::layout {

struct LongLineLimits {
    // Paragraphs longer than this are handled here instead of laid out whole.
    uint64_t paragraph_bytes = uint64_t{1} << 20;
    // The segmentation piece; the wrap's own, so that both see the same
    // clusters and break opportunities.
    uint64_t chunk_bytes = kWrapChunkBytes;
    // Rows up to this long have their stops materialised whole; it is also
    // the spacing of row checkpoints and of reads while measuring an indent.
    uint64_t window_bytes = uint64_t{64} << 10;
    // Rows are not walked up front; see advance_pass.
    bool deferred_pass = false;
    // With a deferred pass, the most bytes a query walks past the known
    // region to answer exactly before it estimates instead.
    uint64_t query_walk_bytes = uint64_t{512} << 10;
};

// The paragraph's bytes when they are not read from a piece table (a copy
// handed to a background pass). Offsets are paragraph offsets.
class IParagraphBytes {
public:
    virtual ~IParagraphBytes() = default;
    // Fills `out` with [from, from + length); false when they cannot be read.
    virtual bool read(uint64_t from, uint64_t length, std::string& out) const = 0;
};

// The wrap arguments besides the text.
struct LongLineSettings {
    bool wrap = true;  // false: the paragraph is a single row
    double width = 1e9f;
    int tab_width = 4;
    WrapIndentMode mode = WrapIndentMode::None;
    bool cell_grid = false;
};

// Where the paragraph's bytes lie in the piece table now.
struct ParagraphSpan {
    const PieceTable* table = nullptr;
    uint64_t start = 0;
    uint64_t length = 0;
    const IParagraphBytes* source = nullptr;  // read instead of the table when set (start is then 0)
};

// One caret stop: the byte after a cluster (or the row's start) and its x.
struct RowStop {
    uint64_t byte = 0;
    double x = 0;
};

struct RowBounds {
    uint64_t start = 0;
    uint64_t end = 0;
};

class LongLineRows {
public:
    // Measures the hanging indent and, with wrap on, walks the whole
    // paragraph once for its rows (memory bounded by one piece and the
    // clusters of one row). The measurer and segmenter must outlive this.
    LongLineRows(const ParagraphSpan& span, const IWidthMeasurer& measurer, const IGraphemeSegmenter& segmenter,
                 LongLineSettings settings, LongLineLimits limits);
    ~LongLineRows();
    LongLineRows(const LongLineRows&) = delete;
    LongLineRows& operator=(const LongLineRows&) = delete;

    uint64_t length() const { return length_; }
    uint64_t row_count() const { return rows_; }
    double indent() const { return indent_; }
    double row_indent(uint64_t row) const { return row == 0 ? 0.0f : indent_; }

    // Every query takes the paragraph's current span; rows past the last
    // are clamped to it.
    RowBounds row(const ParagraphSpan& span, uint64_t row);
    // The pen x after the row's last cluster (with wrap off, a walk over the
    // whole row the first time).
    double row_width(const ParagraphSpan& span, uint64_t row);
    // The first row whose start <= byte <= end (so a wrap boundary belongs
    // to the upper row); the last row for a byte past the end.
    uint64_t row_of_byte(const ParagraphSpan& span, uint64_t byte);
    // As row_x_at and row_byte_at_x of the row's stops (row_stops.h).
    double x_at(const ParagraphSpan& span, uint64_t row, uint64_t byte);
    uint64_t byte_at_x(const ParagraphSpan& span, uint64_t row, double x);

    // The stops of the row from the last one at or left of x_from to the
    // first at or right of x_to (with a deferred pass, estimated where the
    // pass has not been), walking at most about a piece beyond that span.
    void stops_between(const ParagraphSpan& span, uint64_t row, double x_from, double x_to, std::vector<RowStop>& out);

    // The deferred pass: walks on for at least `bytes` more (or to the end)
    // and gives true once the whole paragraph is known exactly.
    bool advance_pass(const ParagraphSpan& span, uint64_t bytes);
    bool pass_complete() const { return pass_complete_; }
    // How far the exact knowledge reaches, in bytes.
    uint64_t pass_reached() const;

    // Where the row loop can resume: the first byte of a row, the cluster it
    // resumes at, and the row's end and width.
    struct Checkpoint {
        uint64_t row = 0;
        uint64_t start = 0;
        uint64_t resume = 0;  // the row loop resumes here; bytes from start are carried over
        uint64_t end = 0;
        double width = 0;
    };
    // What a pass has found, to be handed to another instance of the same
    // paragraph, settings and measurer values.
    struct PassState {
        std::vector<uint64_t> pieces;
        bool pieces_complete = false;
        std::vector<RowStop> marks;  // wrap off: pen x at piece starts
        bool marks_complete = false;
        std::vector<Checkpoint> checkpoints;
        uint64_t rows = 1;
        bool complete = false;
        uint64_t last_start = 0;
        bool previous_long = false;
    };
    PassState export_pass() const;
    // Takes a pass that reaches further than this one's; false (no change)
    // otherwise or when it does not fit the paragraph.
    bool adopt_pass(const PassState& pass);

    // After an edit at `at` (a paragraph offset in the new text) that added
    // or removed bytes there without a line break: keeps what the bytes
    // before the edit decide and walks the rest again.
    void apply_edit(const ParagraphSpan& span, uint64_t at);

    // Every row as a VisualLine with start, end, width and indent but no
    // caret stops (64 bytes a row; the caller asked for all of them).
    ParagraphLayout boundaries_layout(const ParagraphSpan& span);

private:
    class Feed;
    // One-byte clusters in a row, read straight from a piece.
    struct ByteRun {
        uint64_t offset = 0;
        const char* bytes = nullptr;
        const uint8_t* breaks = nullptr;
        uint64_t length = 0;
    };
    // The row loop's state within the current row.
    struct RowState {
        double x = 0;
        double limit = 0;
        bool has_candidate = false;
        double candidate_x = 0;  // the pen after the latest break opportunity
        uint64_t taken_end = 0;  // end of the last cluster sure to be in the row
        uint64_t held = 0;       // clusters from here on may still carry into the next row
    };
    // Places the run's bytes from `at` on as long as they fit the row and
    // are in the advance table; gives the first byte not placed.
    size_t place_run(const ByteRun& r, size_t at, RowState& row) const;
    // A pen the integer sums hold exactly (whole 64ths of a pixel), and
    // bytes whose advances are all in their table.
    // Pens in 64ths of a pixel stay below this, so that the same sums in
    // doubles are exact as well.
    static constexpr double kMaxExactUnits = 4503599627370496.0;  // 2^52
    bool whole_units(double x) const {
        const double units = x * 64;
        return run_units_exact_ && units >= 0 && units < kMaxExactUnits &&
               units == static_cast<double>(static_cast<int64_t>(units));
    }
    bool in_unit_table(const char* bytes, size_t length) const;
    struct Row {
        uint64_t start = 0;
        uint64_t end = 0;
        double width = 0;
    };
    struct Block {
        size_t checkpoint = 0;
        std::vector<Row> rows;  // from the checkpoint's row to the next checkpoint's
        uint64_t used = 0;
    };
    struct Stops {
        uint64_t row = 0;
        VisualLine line;
        uint64_t used = 0;
    };
    struct Mark {
        uint64_t offset = 0;
        double x = 0;
    };
    // The pen x at piece starts inside one long row, filled as walks pass.
    struct Marks {
        uint64_t row = 0;
        uint64_t end = 0;
        std::vector<Mark> marks;  // first {row start, 0}; the last is {end, width} once complete
        bool complete = false;
        uint64_t used = 0;
    };

    // Segmentation pieces: pieces_[k] is the start of piece k; once the last
    // piece is known, the paragraph length follows it.
    struct SegmentedPiece {
        uint64_t start = 0;
        std::string bytes;
        CompactClusters clusters;  // offsets within the piece
        bool with_breaks = false;
        uint64_t end() const { return start + bytes.size(); }
    };
    using PiecePtr = std::shared_ptr<const SegmentedPiece>;
    // Steps through the clusters of one piece.
    struct PieceCursor {
        // At the first cluster that starts at or after `from`.
        PieceCursor(const SegmentedPiece& piece, uint64_t from);
        bool done() const { return at >= piece->end(); }
        // The length of the cluster at `at`, and the cursor after it.
        uint64_t step() {
            const auto& joined = piece->clusters.joined;
            uint64_t length = 1;
            if (next_joined < joined.size() && joined[next_joined].offset == at - piece->start)
                length = joined[next_joined++].length;
            at += length;
            return length;
        }
        const char* bytes(uint64_t offset) const { return piece->bytes.data() + (offset - piece->start); }
        const SegmentedPiece* piece;
        uint64_t at = 0;           // paragraph offset of the next cluster
        size_t next_joined = 0;    // the first joined cluster at or after `at`
    };
    bool has_piece(const ParagraphSpan& span, size_t k);
    size_t piece_of(const ParagraphSpan& span, uint64_t offset);
    uint64_t next_piece_start(const ParagraphSpan& span, uint64_t start) const;
    // Piece k read and segmented (with its break opportunities when asked);
    // the last few are kept, since neighbouring rows mostly lie in the same
    // piece.
    PiecePtr piece(const ParagraphSpan& span, size_t k, bool with_breaks);
    double advance(std::string_view cluster, double x) const;
    // advance() with a one-byte ASCII cluster other than a tab read from the
    // table (its advance does not depend on the pen); ensure_ascii_advances()
    // first.
    double cluster_advance(const char* bytes, uint64_t length, double x) const {
        if (length == 1) {
            const auto u = static_cast<unsigned char>(bytes[0]);
            if (u < 0x80 && u != '\t') return ascii_advance_[u];
        }
        return advance(std::string_view(bytes, static_cast<size_t>(length)), x);
    }
    // The pen x after the clusters of one whole piece's `bytes` from pen x:
    // segmented in compact form without break opportunities, one-byte
    // clusters summed from the table.
    double sum_advances(std::string_view bytes, double x);

    void measure_indent(const ParagraphSpan& span);
    void run_pass(const ParagraphSpan& span, size_t restart);
    template <class OnRow>
    void run_rows(const ParagraphSpan& span, const Checkpoint& from, OnRow&& on_row);
    template <class OnPiece, class OnStop>
    double walk_stops(const ParagraphSpan& span, uint64_t from, double x, uint64_t end, OnPiece&& on_piece,
                     OnStop&& on_stop);

    size_t checkpoint_of_row(uint64_t row) const;
    Row row_record(const ParagraphSpan& span, uint64_t row);
    const Block& block(const ParagraphSpan& span, size_t checkpoint);
    const VisualLine& stops(const ParagraphSpan& span, uint64_t row);
    Marks& marks(const ParagraphSpan& span, uint64_t row);
    template <class Until>
    void extend_marks(const ParagraphSpan& span, Marks& m, Until&& until);
    bool is_long_row(const Row& r) const { return r.end - r.start > limits_.window_bytes; }
    void drop_caches();
    // Deferred pass helpers.
    Marks& line_marks(const ParagraphSpan& span) { return marks(span, 0); }
    double cell() const;
    double estimated_x(const Mark& known, uint64_t offset) const;
    uint64_t cells_per_row() const;
    uint64_t snap_forward(const ParagraphSpan& span, uint64_t offset) const;
    void update_row_estimate();
    bool row_estimated(uint64_t row) const { return !pass_complete_ && settings_.wrap && row >= checkpoints_.back().row; }
    Row estimated_row(const ParagraphSpan& span, uint64_t row) const;
    uint64_t estimated_row_of_byte(const ParagraphSpan& span, uint64_t byte) const;
    // Wrap off, deferred: extends the exact marks by at most query_walk_bytes
    // until `until` holds; false when it does not hold then.
    // A target offset beyond that reach is not walked towards at all.
    template <class Until>
    bool extend_line_marks(const ParagraphSpan& span, Marks& m, uint64_t target, Until&& until);
    // Where x would fall if every byte past the known marks were one cell.
    uint64_t offset_near_x(const Marks& m, double x) const;
    // The estimated stops region of the single row: piece k from its
    // estimated x, clamped to the next piece's.
    struct EstimatedPiece {
        uint64_t start = 0, end = 0;
        double x = 0, end_x = 0;
    };
    EstimatedPiece estimated_piece(const ParagraphSpan& span, const Mark& known, size_t k);

    const IWidthMeasurer& measurer_;
    const IGraphemeSegmenter& segmenter_;
    LongLineSettings settings_;
    LongLineLimits limits_;
    uint64_t length_ = 0;
    double indent_ = 0;
    uint64_t indent_end_ = 0;  // the first byte that is not a blank
    uint64_t rows_ = 1;

    std::vector<uint64_t> pieces_;
    bool pieces_complete_ = false;
    std::vector<Checkpoint> checkpoints_;
    // False while a deferred pass has not reached the end; with wrap on,
    // checkpoints_.back() is then where it resumes.
    bool pass_complete_ = true;
    uint64_t pass_last_start_ = 0;
    bool pass_previous_long_ = false;

    // Recently materialised rows, stops and marks (least recently used go).
    uint64_t clock_ = 0;
    std::vector<Block> blocks_;
    std::vector<Stops> stops_;
    std::vector<Marks> marks_;
    struct CachedPiece {
        size_t index = 0;
        PiecePtr piece;
        uint64_t used = 0;
    };
    std::vector<CachedPiece> piece_cache_;
    std::vector<double> ascii_advance_;  // of each ASCII byte but the tab, filled on first use
    // The row loop's: every byte, NaN (doubles) or a sentinel beyond any
    // row (64ths of a pixel) where ascii_advance_ does not apply; the units
    // only when every advance is a whole number of them.
    std::array<double, 256> run_advance_{};
    std::array<int64_t, 256> run_units_{};
    bool run_units_exact_ = false;
    int64_t tab_units_ = 0;  // the tab pitch in 64ths, 0 when tabs are measured one by one
    void ensure_ascii_advances();
};

}  // namespace editor::layout
