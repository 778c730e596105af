#include "editor/layout/long_line_rows.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

#include "editor/layout/row_stops.h"
#include "editor/buffer/piece_table.h"
#include "editor/encoding/utf8_sequence.h"

namespace editor::layout {
namespace {

constexpr size_t kBlockCacheSize = 4;
constexpr size_t kStopsCacheSize = 16;
constexpr size_t kMarksCacheSize = 8;
constexpr size_t kPieceCacheSize = 2;

using encoding::is_utf8_continuation;

// The least recently used entry of a small cache, or a new one while there
// is room.
template <class Entry>
Entry& cache_slot(std::vector<Entry>& entries, size_t capacity) {
    if (entries.size() < capacity) return entries.emplace_back();
    return *std::min_element(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
}

// Bytes of the paragraph, copied out of the table; a read that faults (the
// mapped file shrank) gives NUL bytes, so geometry stays consistent while
// the document is being frozen.
void read_bytes(const ParagraphSpan& span, uint64_t from, uint64_t length, std::string& out) {
    if (span.source != nullptr) {
        if (!span.source->read(from, length, out)) out.clear();
        out.resize(length, '\0');
        return;
    }
    std::optional<std::string> got = span.table->try_substr(span.start + from, length);
    if (got) {
        out = std::move(*got);
    } else {
        out.clear();
    }
    out.resize(length, '\0');
}

char byte_of(const ParagraphSpan& span, uint64_t offset) {
    if (span.source == nullptr) return span.table->at(span.start + offset);
    std::string one;
    read_bytes(span, offset, 1, one);
    return one[0];
}

// Joined clusters are read as ordered spans inside the text, at least two
// bytes long: what a segmenter gives otherwise is dropped or clamped.
void keep_ordered_joined(CompactClusters& clusters, uint64_t size) {
    std::vector<CompactClusters::Span>& joined = clusters.joined;
    size_t kept = 0;
    for (CompactClusters::Span j : joined) {
        if (j.offset >= size || (kept > 0 && j.offset < joined[kept - 1].offset + joined[kept - 1].length)) continue;
        j.length = std::min(j.length, size - j.offset);
        if (j.length >= 2) joined[kept++] = j;
    }
    joined.resize(kept);
}

constexpr double kNoClamp = std::numeric_limits<double>::infinity();

// Places the bytes of a run of one-byte clusters from `at` on while the pen
// stays within `limit`, in the units of the advance table (a byte whose
// advance the table does not hold stops the loop by its sentinel). Keeps the
// pen and the last break opportunity passed with the pen after it; gives
// the first byte not placed. The selects compile to conditional moves, so
// the loop has no branch on the text but its exit.
template <class Pen>
size_t place_fitting(const Pen* advances, const char* bytes, const uint8_t* breaks, size_t at, size_t length,
                     Pen& x, Pen limit, size_t& last_break, Pen& break_x) {
    for (; at < length; ++at) {
        const Pen next = x + advances[static_cast<unsigned char>(bytes[at])];
        if (!(next <= limit)) break;
        x = next;
        const bool opportunity = breaks[at] != 0;
        last_break = opportunity ? at : last_break;
        break_x = opportunity ? next : break_x;
    }
    return at;
}

constexpr size_t kNoBreak = std::numeric_limits<size_t>::max();
constexpr int64_t kUnitSentinel = int64_t{1} << 60;
constexpr size_t kMaxSpanStops = 16384;

}  // namespace

// The clusters of the paragraph from a cluster boundary on, segmented piece
// by piece in compact form, holding only the pieces from the one the row
// loop still holds clusters of (keep_from) to the one it reads.
class LongLineRows::Feed {
public:
    struct Cluster {
        uint64_t offset = 0;
        uint64_t length = 0;
        bool break_after = false;
        const char* bytes = nullptr;
        uint64_t end() const { return offset + length; }
    };

    Feed(LongLineRows& owner, const ParagraphSpan& span, uint64_t from)
        : owner_(owner), span_(span), next_piece_(owner.piece_of(span, from)), keep_from_(from) {
        if (open_next()) cursor_.emplace(*pieces_.back(), from);
    }

    // The next cluster; false at the paragraph's end.
    bool next(Cluster& g) {
        if (!ready()) return false;
        const SegmentedPiece& p = *cursor_->piece;
        g.offset = cursor_->at;
        g.bytes = cursor_->bytes(g.offset);
        g.length = cursor_->step();
        g.break_after = p.clusters.breaks[g.offset + g.length - 1 - p.start] != 0;
        return true;
    }
    // The one-byte clusters from the next one to the next joined cluster or
    // the piece's end (none when a joined cluster is next); false at the
    // paragraph's end.
    bool run(ByteRun& r) {
        if (!ready()) return false;
        PieceCursor& c = *cursor_;
        const SegmentedPiece& p = *c.piece;
        const auto& joined = p.clusters.joined;
        const uint64_t inside = c.at - p.start;
        const uint64_t stop = c.next_joined < joined.size() ? joined[c.next_joined].offset : p.bytes.size();
        r.offset = c.at;
        r.bytes = p.bytes.data() + inside;
        r.breaks = p.clusters.breaks.data() + inside;
        r.length = stop - inside;
        c.at = p.start + stop;
        return true;
    }
    // Clusters before `offset` are no longer asked for.
    void keep_from(uint64_t offset) { keep_from_ = offset; }
    // The pen x after the clusters in [from, to) from x = 0; `from` is a
    // cluster start at or after keep_from.
    double measure(uint64_t from, uint64_t to) const {
        double x = 0;
        auto it = std::upper_bound(pieces_.begin(), pieces_.end(), from,
                                   [](uint64_t offset, const PiecePtr& p) { return offset < p->start; });
        if (it != pieces_.begin()) --it;
        for (; it != pieces_.end() && (*it)->start < to; ++it) {
            PieceCursor c(**it, from);
            while (!c.done() && c.at < to) {
                const uint64_t at = c.at;
                x += owner_.cluster_advance(c.bytes(at), c.step(), x);
            }
        }
        return x;
    }
    // The end of the pieces read so far.
    uint64_t end() const { return pieces_.empty() ? 0 : pieces_.back()->end(); }

private:
    // A cursor with a cluster left; false at the paragraph's end.
    bool ready() {
        while (!cursor_ || cursor_->done()) {
            if (!open_next()) return false;
            cursor_.emplace(*pieces_.back(), pieces_.back()->start);
        }
        return true;
    }
    bool open_next() {
        if (!owner_.has_piece(span_, next_piece_)) return false;
        while (!pieces_.empty() && pieces_.front()->end() <= keep_from_) pieces_.pop_front();
        pieces_.push_back(owner_.piece(span_, next_piece_, /*with_breaks=*/true));
        ++next_piece_;
        return true;
    }

    LongLineRows& owner_;
    ParagraphSpan span_;
    size_t next_piece_;
    uint64_t keep_from_;
    std::deque<PiecePtr> pieces_;
    std::optional<PieceCursor> cursor_;
};

LongLineRows::PieceCursor::PieceCursor(const SegmentedPiece& p, uint64_t from) : piece(&p), at(p.start) {
    if (from <= p.start) return;
    const auto& joined = p.clusters.joined;
    const uint64_t inside = std::min<uint64_t>(from, p.end()) - p.start;
    // The first joined cluster that ends after `from`; when it starts before
    // it, the cursor goes on after it.
    next_joined = static_cast<size_t>(
        std::partition_point(joined.begin(), joined.end(),
                             [inside](const CompactClusters::Span& j) { return j.offset + j.length <= inside; }) -
        joined.begin());
    at = p.start + inside;
    if (next_joined < joined.size() && joined[next_joined].offset < inside) {
        at = p.start + joined[next_joined].offset + joined[next_joined].length;
        ++next_joined;
    }
}

LongLineRows::LongLineRows(const ParagraphSpan& span, const IWidthMeasurer& measurer,
                           const IGraphemeSegmenter& segmenter, LongLineSettings settings, LongLineLimits limits)
    : measurer_(measurer), segmenter_(segmenter), settings_(settings), limits_(limits), length_(span.length) {
    limits_.chunk_bytes = std::max<uint64_t>(limits_.chunk_bytes, 1);
    limits_.window_bytes = std::max<uint64_t>(limits_.window_bytes, 1);
    pieces_.push_back(0);
    measure_indent(span);
    if (!limits_.deferred_pass) {
        if (settings_.wrap) run_pass(span, 0);
        return;
    }
    pass_complete_ = false;
    if (settings_.wrap) {
        checkpoints_.push_back(Checkpoint{});
        update_row_estimate();
    }
}

LongLineRows::~LongLineRows() = default;

// Pieces ---------------------------------------------------------------------

uint64_t LongLineRows::next_piece_start(const ParagraphSpan& span, uint64_t start) const {
    if (length_ - start <= limits_.chunk_bytes) return length_;
    uint64_t end = start + limits_.chunk_bytes;
    // As the wrap does: at most three continuation bytes move the end on.
    for (int k = 0; k < 3 && end < length_ && is_utf8_continuation(byte_of(span, end)); ++k) ++end;
    return end;
}

bool LongLineRows::has_piece(const ParagraphSpan& span, size_t k) {
    while (pieces_.size() <= k + 1 && !pieces_complete_) {
        const uint64_t next = next_piece_start(span, pieces_.back());
        pieces_.push_back(next);
        if (next >= length_) pieces_complete_ = true;
    }
    return k + 1 < pieces_.size();
}

size_t LongLineRows::piece_of(const ParagraphSpan& span, uint64_t offset) {
    while (!pieces_complete_ && pieces_.back() <= offset) has_piece(span, pieces_.size() - 1);
    const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), offset);
    const size_t k = static_cast<size_t>(it - pieces_.begin()) - 1;
    return pieces_.size() < 2 ? 0 : std::min(k, pieces_.size() - 2);
}

LongLineRows::PiecePtr LongLineRows::piece(const ParagraphSpan& span, size_t k, bool with_breaks) {
    for (CachedPiece& cached : piece_cache_) {
        if (cached.piece && cached.index == k && (cached.piece->with_breaks || !with_breaks)) {
            cached.used = ++clock_;
            return cached.piece;
        }
    }
    auto p = std::make_shared<SegmentedPiece>();
    p->start = pieces_[k];
    read_bytes(span, p->start, pieces_[k + 1] - p->start, p->bytes);
    segmenter_.segment_compact(p->bytes, with_breaks, p->clusters);
    p->with_breaks = with_breaks;
    if (with_breaks) {
        // The wrap never breaks at a piece's end, and a segmenter's flags
        // are read for every byte.
        p->clusters.breaks.resize(p->bytes.size(), 0);
        if (!p->clusters.breaks.empty()) p->clusters.breaks.back() = 0;
    }
    keep_ordered_joined(p->clusters, p->bytes.size());
    // The same piece without its break opportunities is replaced.
    const auto same = std::find_if(piece_cache_.begin(), piece_cache_.end(),
                                   [k](const CachedPiece& cached) { return cached.piece && cached.index == k; });
    CachedPiece& slot = same != piece_cache_.end() ? *same : cache_slot(piece_cache_, kPieceCacheSize);
    slot.index = k;
    slot.piece = std::move(p);
    slot.used = ++clock_;
    return slot.piece;
}

double LongLineRows::advance(std::string_view cluster, double x) const {
    return detail::cluster_advance(cluster, x, measurer_, settings_.tab_width, settings_.cell_grid);
}

// Indent and rows --------------------------------------------------------------

void LongLineRows::measure_indent(const ParagraphSpan& span) {
    indent_ = 0;
    indent_end_ = 0;
    if (settings_.mode != WrapIndentMode::Same && settings_.mode != WrapIndentMode::Deep) return;
    double x = 0;
    bool ended = false;
    std::string window;
    for (uint64_t from = 0; from < length_ && !ended; from += window.size()) {
        read_bytes(span, from, std::min(limits_.window_bytes, length_ - from), window);
        for (char c : window) {
            if (c == ' ') {
                x += measurer_.space_advance();
            } else if (c == '\t') {
                x += advance("\t", x);
            } else {
                ended = true;
                break;
            }
            ++indent_end_;
        }
    }
    if (settings_.mode == WrapIndentMode::Deep) x += measurer_.space_advance() * static_cast<double>(settings_.tab_width);
    indent_ = std::max(0.0, std::min(0.5 * settings_.width, x));
}

// The row loop of the wrap, resumed at a checkpoint. Clusters are let go as
// soon as they are sure to stay in the current row, so only those after the
// latest break opportunity are held (from `held` on). on_row(row, start,
// resume, end, width) is called as each row ends and stops the walk by
// returning false.
template <class OnRow>
void LongLineRows::run_rows(const ParagraphSpan& span, const Checkpoint& from, OnRow&& on_row) {
    ensure_ascii_advances();
    Feed feed(*this, span, from.start);
    const double width = settings_.width;
    RowState state;
    state.limit = from.row == 0 ? width : width - indent_;
    uint64_t row = from.row;
    uint64_t row_start = from.start;
    uint64_t row_resume = from.resume;
    state.taken_end = from.start;
    Feed::Cluster g;
    bool pending = false;
    // Clusters carried over from the previous row are measured, not tested.
    while (feed.next(g)) {
        if (g.offset >= from.resume) {
            pending = true;
            break;
        }
        state.x += cluster_advance(g.bytes, g.length, state.x);
        state.taken_end = g.end();
    }
    state.held = state.taken_end;
    feed.keep_from(state.held);
    const ByteRun* run = nullptr;  // the run being placed, if any
    // The pen x after the clusters in [held, to) carried into a new row,
    // where the row's pen reached `pen` at `to`.
    const auto carried = [&](uint64_t to, double pen) {
        const uint64_t from_byte = state.held;
        if (run == nullptr || from_byte < run->offset) return feed.measure(from_byte, to);
        const char* bytes = run->bytes + (from_byte - run->offset);
        const size_t length = static_cast<size_t>(to - from_byte);
        // The pen after the last break opportunity is the pen at `held`:
        // in whole 64ths every sum is exact, so the difference is the sum.
        if (state.has_candidate && whole_units(state.candidate_x) && whole_units(pen) && in_unit_table(bytes, length))
            return pen - state.candidate_x;
        double x = 0;
        for (size_t at = 0; at < length; ++at) x += cluster_advance(bytes + at, 1, x);
        return x;
    };
    // Places one cluster: 1 when it stays in the row, 0 when the row ended
    // before it (it is placed again), -1 when on_row stopped the walk.
    const auto place = [&](uint64_t offset, const char* bytes, uint64_t length, bool break_after) -> int {
        RowState& s = state;
        const double before = s.x;
        s.x += cluster_advance(bytes, length, s.x);
        // A row always takes its first cluster of positive width.
        if (before <= 0 || s.x <= s.limit) {
            if (break_after) {
                s.has_candidate = true;
                s.candidate_x = s.x;
            }
            if (!s.has_candidate || break_after) {
                s.taken_end = offset + length;
                s.held = s.taken_end;
            }
            return 1;
        }
        if (!on_row(row, row_start, row_resume, s.taken_end, s.has_candidate ? s.candidate_x : before)) return -1;
        // Everything held lies after the break and carries into the next row.
        row_resume = offset;
        row_start = s.held;
        ++row;
        s.limit = width - indent_;
        feed.keep_from(s.held);
        s.x = carried(offset, before);
        s.taken_end = offset > s.held ? offset : row_start;
        s.held = offset;
        s.has_candidate = false;
        return 0;
    };
    const auto place_cluster = [&](const Feed::Cluster& c) {
        int placed = 0;
        while ((placed = place(c.offset, c.bytes, c.length, c.break_after)) == 0) {
        }
        feed.keep_from(state.held);
        return placed > 0;
    };
    if (pending && !place_cluster(g)) return;
    for (ByteRun r; feed.run(r);) {
        if (r.length == 0) {
            feed.next(g);
            if (!place_cluster(g)) return;
            continue;
        }
        // The bytes that fit go through the tight loop; the one that
        // overflows the row, a tab or a byte beyond ASCII through place.
        run = &r;
        for (size_t j = 0; j < r.length;) {
            j = place_run(r, j, state);
            if (j >= r.length) break;
            const int placed = place(r.offset + j, r.bytes + j, 1, r.breaks[j] != 0);
            if (placed < 0) return;
            j += static_cast<size_t>(placed);
        }
        run = nullptr;
        feed.keep_from(state.held);
    }
    const uint64_t end = state.held < feed.end() ? feed.end() : state.taken_end;
    on_row(row, row_start, row_resume, end, state.x);
}

void LongLineRows::run_pass(const ParagraphSpan& span, size_t restart) {
    // The whole rest of the paragraph in one step of the pass.
    const Checkpoint from = restart < checkpoints_.size() ? checkpoints_[restart] : Checkpoint{};
    checkpoints_.resize(std::min(restart, checkpoints_.size()));
    checkpoints_.push_back(from);
    pass_complete_ = false;
    pass_last_start_ = from.start;
    pass_previous_long_ = false;
    advance_pass(span, std::numeric_limits<uint64_t>::max());
}

size_t LongLineRows::checkpoint_of_row(uint64_t row) const {
    const auto it = std::partition_point(checkpoints_.begin(), checkpoints_.end(),
                                         [row](const Checkpoint& c) { return c.row <= row; });
    return it == checkpoints_.begin() ? 0 : static_cast<size_t>(it - checkpoints_.begin()) - 1;
}

const LongLineRows::Block& LongLineRows::block(const ParagraphSpan& span, size_t checkpoint) {
    for (Block& b : blocks_) {
        if (b.checkpoint == checkpoint) {
            b.used = ++clock_;
            return b;
        }
    }
    Block& b = cache_slot(blocks_, kBlockCacheSize);
    b.checkpoint = checkpoint;
    b.used = ++clock_;
    b.rows.clear();
    const uint64_t stop_row = checkpoint + 1 < checkpoints_.size() ? checkpoints_[checkpoint + 1].row : rows_;
    run_rows(span, checkpoints_[checkpoint], [&](uint64_t row, uint64_t start, uint64_t, uint64_t end, double width) {
        b.rows.push_back({start, end, width});
        return row + 1 < stop_row;
    });
    return b;
}

LongLineRows::Row LongLineRows::row_record(const ParagraphSpan& span, uint64_t row) {
    if (!settings_.wrap || checkpoints_.empty()) return {0, length_, 0};
    row = std::min(row, rows_ - 1);
    if (row_estimated(row)) return estimated_row(span, row);
    const size_t c = checkpoint_of_row(row);
    const Checkpoint& cp = checkpoints_[c];
    if (cp.row == row) return {cp.start, cp.end, cp.width};
    const Block& b = block(span, c);
    const uint64_t k = row - cp.row;
    return k < b.rows.size() ? b.rows[k] : (b.rows.empty() ? Row{cp.start, cp.end, cp.width} : b.rows.back());
}

RowBounds LongLineRows::row(const ParagraphSpan& span, uint64_t row) {
    const Row r = row_record(span, row);
    return {r.start, r.end};
}

double LongLineRows::row_width(const ParagraphSpan& span, uint64_t row) {
    if (settings_.wrap) return row_record(span, row).width;
    Marks& m = marks(span, 0);
    if (limits_.deferred_pass && !m.complete) return estimated_x(m.marks.back(), length_);
    extend_marks(span, m, [](const Mark&) { return false; });
    return m.marks.back().x;
}

uint64_t LongLineRows::row_of_byte(const ParagraphSpan& span, uint64_t byte) {
    if (!settings_.wrap || checkpoints_.empty() || rows_ <= 1) return 0;
    if (byte > length_) return rows_ - 1;
    if (!pass_complete_ && byte > checkpoints_.back().start) return estimated_row_of_byte(span, byte);
    const auto it = std::partition_point(checkpoints_.begin(), checkpoints_.end(),
                                         [byte](const Checkpoint& c) { return c.start < byte; });
    const size_t c = it == checkpoints_.begin() ? 0 : static_cast<size_t>(it - checkpoints_.begin()) - 1;
    const Checkpoint& cp = checkpoints_[c];
    if (cp.end >= byte) return cp.row;
    const Block& b = block(span, c);
    const auto in = std::partition_point(b.rows.begin(), b.rows.end(), [byte](const Row& r) { return r.end < byte; });
    if (in == b.rows.end()) return cp.row + (b.rows.empty() ? 0 : b.rows.size() - 1);
    return cp.row + static_cast<uint64_t>(in - b.rows.begin());
}

// Caret stops --------------------------------------------------------------------

// Walks the clusters that start in [from, end) from pen x, calling
// on_piece(offset, x) at each piece start passed and on_stop(end, x) after
// each cluster; either stops the walk by returning false. Gives the pen x
// reached.
template <class OnPiece, class OnStop>
double LongLineRows::walk_stops(const ParagraphSpan& span, uint64_t from, double x, uint64_t end, OnPiece&& on_piece,
                               OnStop&& on_stop) {
    ensure_ascii_advances();
    size_t k = piece_of(span, from);
    for (bool first = true; has_piece(span, k); ++k, first = false) {
        const uint64_t piece_start = pieces_[k];
        if (piece_start >= end) break;
        if (!first && !on_piece(piece_start, x)) break;
        const PiecePtr p = piece(span, k, /*with_breaks=*/false);
        for (PieceCursor c(*p, from); !c.done();) {
            const uint64_t at = c.at;
            if (at >= end) return x;
            x += cluster_advance(c.bytes(at), c.step(), x);
            if (!on_stop(c.at, x)) return x;
        }
    }
    return x;
}

const VisualLine& LongLineRows::stops(const ParagraphSpan& span, uint64_t row) {
    for (Stops& s : stops_) {
        if (s.row == row) {
            s.used = ++clock_;
            return s.line;
        }
    }
    const Row r = row_record(span, row);
    Stops& s = cache_slot(stops_, kStopsCacheSize);
    s.row = row;
    s.used = ++clock_;
    VisualLine& line = s.line;
    line = VisualLine{};
    line.start = r.start;
    line.end = r.start;
    line.indent = row_indent(row);
    line.stop_x.push_back(0);
    line.stop_byte.push_back(r.start);
    line.width = walk_stops(
        span, r.start, 0, r.end, [](uint64_t, double) { return true; },
        [&line](uint64_t end, double x) {
            line.end = end;
            line.stop_x.push_back(x);
            line.stop_byte.push_back(end);
            return true;
        });
    return line;
}

LongLineRows::Marks& LongLineRows::marks(const ParagraphSpan& span, uint64_t row) {
    for (Marks& m : marks_) {
        if (m.row == row) {
            m.used = ++clock_;
            return m;
        }
    }
    const Row r = row_record(span, row);
    Marks& m = cache_slot(marks_, kMarksCacheSize);
    m.row = row;
    m.end = r.end;
    m.used = ++clock_;
    m.marks.assign(1, Mark{r.start, 0});
    m.complete = false;
    return m;
}

// Walks on from the last mark, adding one at every piece start, until a new
// mark satisfies `until` or the row is complete.
template <class Until>
void LongLineRows::extend_marks(const ParagraphSpan& span, Marks& m, Until&& until) {
    if (m.complete || until(m.marks.back())) return;
    ensure_ascii_advances();
    // Piece by piece: a whole piece is summed from its bytes and compact
    // clusters; a walk resumed inside a piece, or ending inside one, goes
    // over the piece's own segmentation.
    std::string raw;
    for (;;) {
        const Mark last = m.marks.back();
        const size_t k = piece_of(span, last.offset);
        if (!has_piece(span, k)) break;
        const uint64_t end = std::min(pieces_[k + 1], m.end);
        if (end <= last.offset) break;
        double x = last.x;
        if (pieces_[k] == last.offset && end == pieces_[k + 1]) {
            read_bytes(span, last.offset, end - last.offset, raw);
            x = sum_advances(raw, x);
        } else {
            x = walk_stops(
                span, last.offset, last.x, end, [](uint64_t, double) { return true; },
                [](uint64_t, double) { return true; });
        }
        m.marks.push_back({end, x});
        if (end >= m.end) {
            m.complete = true;
            return;
        }
        if (until(m.marks.back())) return;
    }
    m.complete = true;
}

double LongLineRows::x_at(const ParagraphSpan& span, uint64_t row, uint64_t byte) {
    const Row r = row_record(span, row);
    if (!is_long_row(r)) return row_x_at(stops(span, row), byte);
    if (byte <= r.start) return 0;
    if (byte > r.end) return row_width(span, row);
    Marks& m = marks(span, row);
    const auto reached = [byte](const Mark& mark) { return mark.offset >= byte; };
    if (!settings_.wrap && limits_.deferred_pass && !extend_line_marks(span, m, byte, reached)) {
        const Mark known = m.marks.back();
        const EstimatedPiece p = estimated_piece(span, known, piece_of(span, byte));
        if (byte <= p.start) return p.x;
        double found = p.end_x;
        walk_stops(
            span, p.start, p.x, p.end, [](uint64_t, double) { return true; },
            [&](uint64_t end, double x) {
                if (end < byte) return true;
                found = end >= p.end ? p.end_x : std::min(x, p.end_x);
                return false;
            });
        return found;
    }
    extend_marks(span, m, reached);
    // The walk starts at the last mark before the byte, so the first stop at
    // or after it is never skipped.
    const auto it = std::partition_point(m.marks.begin(), m.marks.end(),
                                         [byte](const Mark& mark) { return mark.offset < byte; });
    const Mark from = *(it - 1);
    double found = m.marks.back().x;
    walk_stops(
        span, from.offset, from.x, r.end, [](uint64_t, double) { return true; },
        [&](uint64_t end, double x) {
            if (end < byte) return true;
            found = x;
            return false;
        });
    return found;
}

uint64_t LongLineRows::byte_at_x(const ParagraphSpan& span, uint64_t row, double x) {
    const Row r = row_record(span, row);
    if (!is_long_row(r)) return row_byte_at_x(stops(span, row), x);
    Marks& m = marks(span, row);
    const auto reached = [x](const Mark& mark) { return mark.x >= x; };
    // The stop of [from, to] nearest to x (the first of equals), walking from
    // the stop at `from`; `seen_x` maps the x the walk reports.
    const auto nearest_stop = [&](uint64_t from, double from_x, uint64_t to, auto seen_x) {
        uint64_t best = from;
        double best_distance = std::fabs(from_x - x);
        walk_stops(
            span, from, from_x, to, [](uint64_t, double) { return true; },
            [&](uint64_t end, double at) {
                at = seen_x(end, at);
                const double distance = std::fabs(at - x);
                if (distance < best_distance) {
                    best = end;
                    best_distance = distance;
                } else if (at > x) {
                    return false;
                }
                return true;
            });
        return best;
    };
    if (!settings_.wrap && limits_.deferred_pass && !extend_line_marks(span, m, offset_near_x(m, x), reached)) {
        const Mark known = m.marks.back();
        if (x >= estimated_x(known, length_)) return length_;
        const auto cells = static_cast<uint64_t>(std::max(0.0, (x - known.x) / cell()));
        const uint64_t raw = std::min(known.offset + cells, length_ > 0 ? length_ - 1 : 0);
        const EstimatedPiece p = estimated_piece(span, known, piece_of(span, raw));
        return nearest_stop(p.start, p.x, p.end,
                            [&p](uint64_t end, double at) { return end >= p.end ? p.end_x : std::min(at, p.end_x); });
    }
    extend_marks(span, m, reached);
    // Stops never move left, so the nearest one lies between the last mark
    // left of x and the first at or right of it (the row's end when x lies
    // beyond it).
    const double target = std::min(x, m.marks.back().x);
    const auto first_at = [&](double value) {
        return static_cast<size_t>(
            std::partition_point(m.marks.begin(), m.marks.end(), [value](const Mark& mark) { return mark.x < value; }) -
            m.marks.begin());
    };
    const size_t j = first_at(target);
    if (j == 0) return r.start;
    const Mark left = m.marks[j - 1];
    const Mark right = m.marks[std::min(j, m.marks.size() - 1)];
    const uint64_t best = nearest_stop(left.offset, left.x, right.offset, [](uint64_t, double at) { return at; });
    if (best != left.offset || j - 1 == 0) return best;
    // The nearest stop sits at a mark: an earlier stop with the same x (after
    // zero-width clusters) wins the tie.
    const size_t k = first_at(left.x);
    if (k == 0) return r.start;
    uint64_t earliest = m.marks[k].offset;
    walk_stops(
        span, m.marks[k - 1].offset, m.marks[k - 1].x, m.marks[k].offset, [](uint64_t, double) { return true; },
        [&](uint64_t end, double at) {
            if (at < left.x) return true;
            earliest = end;
            return false;
        });
    return earliest;
}

// Edits and whole layouts -----------------------------------------------------------

void LongLineRows::drop_caches() {
    blocks_.clear();
    stops_.clear();
    marks_.clear();
    piece_cache_.clear();
}

void LongLineRows::ensure_ascii_advances() {
    if (!ascii_advance_.empty()) return;
    ascii_advance_.resize(128, 0);
    for (int c = 0; c < 0x80; ++c) {
        const char byte = static_cast<char>(c);
        ascii_advance_[static_cast<size_t>(c)] = advance(std::string_view(&byte, 1), 0);
    }
    // The row loop's tables: a tab and bytes beyond ASCII are measured one
    // by one. Advances in whole 64ths of a pixel (FreeType's unit) are also
    // summed as integers, which gives the very same pens.
    run_units_exact_ = true;
    for (size_t c = 0; c < 256; ++c) {
        const bool measured = c < 0x80 && c != '\t';
        const double a = measured ? ascii_advance_[c] : 0;
        run_advance_[c] = measured ? a : std::numeric_limits<double>::quiet_NaN();
        const double units = a * 64;
        const bool whole = a >= 0 && units < kMaxExactUnits / 256 && units == std::floor(units);
        run_units_exact_ = run_units_exact_ && whole;
        run_units_[c] = measured && whole ? static_cast<int64_t>(units) : kUnitSentinel;
    }
    // A tab reaches the next multiple of the pitch; in whole 64ths that is
    // exact as well (the quotient of two integers below 2^52 never rounds
    // up to the next whole number).
    const double pitch_units = measurer_.space_advance() * static_cast<double>(settings_.tab_width) * 64;
    tab_units_ = run_units_exact_ && pitch_units > 0 && pitch_units < kMaxExactUnits / 256 &&
                         pitch_units == std::floor(pitch_units)
                     ? static_cast<int64_t>(pitch_units)
                     : 0;
}

bool LongLineRows::in_unit_table(const char* bytes, size_t length) const {
    bool all = true;
    for (size_t k = 0; k < length; ++k) all &= run_units_[static_cast<unsigned char>(bytes[k])] != kUnitSentinel;
    return all;
}

size_t LongLineRows::place_run(const ByteRun& r, size_t at, RowState& row) const {
    size_t last_break = kNoBreak;
    size_t placed = at;
    const double limit_units = std::floor(row.limit * 64);
    if (limit_units < kMaxExactUnits && whole_units(row.x)) {
        auto x = static_cast<int64_t>(row.x * 64);
        int64_t break_x = 0;
        const auto limit = static_cast<int64_t>(std::max(limit_units, -1.0));
        for (;;) {
            placed = place_fitting(run_units_.data(), r.bytes, r.breaks, placed, r.length, x, limit, last_break,
                                   break_x);
            // A tab that fits is placed here too.
            if (placed >= r.length || tab_units_ == 0 || r.bytes[placed] != '\t') break;
            // The quotient in doubles is exact enough for its whole part
            // (as above) and much quicker than an integer division.
            const auto stops = static_cast<int64_t>(static_cast<double>(x) / static_cast<double>(tab_units_));
            const int64_t next = (stops + 1) * tab_units_;
            if (next > limit) break;
            x = next;
            if (r.breaks[placed] != 0) {
                last_break = placed;
                break_x = next;
            }
            ++placed;
        }
        row.x = static_cast<double>(x) / 64;
        if (last_break != kNoBreak) row.candidate_x = static_cast<double>(break_x) / 64;
    } else {
        double break_x = 0;
        placed = place_fitting(run_advance_.data(), r.bytes, r.breaks, at, r.length, row.x, row.limit, last_break,
                               break_x);
        if (last_break != kNoBreak) row.candidate_x = break_x;
    }
    if (last_break != kNoBreak) {
        row.has_candidate = true;
        row.taken_end = row.held = r.offset + last_break + 1;
    } else if (placed > at && !row.has_candidate) {
        row.taken_end = row.held = r.offset + placed;
    }
    return placed;
}

double LongLineRows::sum_advances(std::string_view bytes, double x) {
    CompactClusters clusters;
    segmenter_.segment_compact(bytes, /*with_breaks=*/false, clusters);
    keep_ordered_joined(clusters, bytes.size());
    uint64_t at = 0;
    const auto singles_to = [&](uint64_t to) {
        for (; at < to; ++at) x += cluster_advance(bytes.data() + at, 1, x);
    };
    for (const CompactClusters::Span& j : clusters.joined) {
        singles_to(j.offset);
        x += cluster_advance(bytes.data() + at, j.length, x);
        at += j.length;
    }
    singles_to(bytes.size());
    return x;
}

void LongLineRows::apply_edit(const ParagraphSpan& span, uint64_t at) {
    length_ = span.length;
    at = std::min(at, length_);
    std::vector<Marks> single_row_marks;
    if (!settings_.wrap) single_row_marks = std::move(marks_);
    drop_caches();
    if (limits_.deferred_pass) pass_complete_ = false;
    const bool indent_changes =
        (settings_.mode == WrapIndentMode::Same || settings_.mode == WrapIndentMode::Deep) && at <= indent_end_;
    // A piece's end is decided by the bytes up to it, or by the paragraph's
    // length for the last piece: the pieces starting before the edit's byte
    // stay as they are, except that the old length is no boundary any more.
    const uint64_t keep_to = indent_changes ? 0 : (at > 0 ? at - 1 : 0);
    if (pieces_complete_ && pieces_.size() > 1) pieces_.pop_back();
    while (pieces_.size() > 1 && pieces_.back() > keep_to) pieces_.pop_back();
    pieces_complete_ = false;
    const uint64_t unchanged_before = pieces_.back();
    if (indent_changes) measure_indent(span);
    if (!settings_.wrap) {
        // The pen x at the unchanged pieces still holds: typing at the end of
        // a long row does not walk it again.
        for (Marks& m : single_row_marks) {
            while (m.marks.size() > 1 && m.marks.back().offset > unchanged_before) m.marks.pop_back();
            m.end = length_;
            m.complete = false;
        }
        marks_ = std::move(single_row_marks);
        return;
    }
    // A checkpoint stays valid when the cluster its row resumed at lies in an
    // unchanged piece: everything that decided the rows before it did too.
    size_t restart = 0;
    for (size_t c = checkpoints_.size(); c-- > 1;) {
        if (checkpoints_[c].resume < unchanged_before) {
            restart = c;
            break;
        }
    }
    if (indent_changes) restart = 0;
    if (!limits_.deferred_pass) {
        run_pass(span, restart);
        return;
    }
    // The pass resumes at the restart checkpoint when it is next advanced.
    checkpoints_.resize(std::min(restart + 1, checkpoints_.size()));
    if (checkpoints_.empty()) checkpoints_.push_back(Checkpoint{});
    pass_complete_ = false;
    pass_last_start_ = checkpoints_.back().start;
    pass_previous_long_ = false;
    update_row_estimate();
}

ParagraphLayout LongLineRows::boundaries_layout(const ParagraphSpan& span) {
    ParagraphLayout layout;
    layout.measurer_generation = measurer_.generation();
    layout.width = settings_.width;
    layout.indent = indent_;
    if (!settings_.wrap) {
        VisualLine line;
        line.end = length_;
        line.width = row_width(span, 0);
        layout.lines.push_back(std::move(line));
        return layout;
    }
    layout.lines.reserve(static_cast<size_t>(std::min<uint64_t>(rows_, 1u << 20)));
    run_rows(span, Checkpoint{}, [&](uint64_t row, uint64_t start, uint64_t, uint64_t end, double width) {
        VisualLine line;
        line.start = start;
        line.end = end;
        line.width = width;
        line.indent = row_indent(row);
        layout.lines.push_back(std::move(line));
        return true;
    });
    return layout;
}

// The deferred pass and its estimates --------------------------------------------------

double LongLineRows::cell() const { return std::max(double(measurer_.space_advance()), 0.001); }

double LongLineRows::estimated_x(const Mark& known, uint64_t offset) const {
    return offset <= known.offset ? known.x : known.x + static_cast<double>(offset - known.offset) * cell();
}

uint64_t LongLineRows::cells_per_row() const {
    const double room = std::max(settings_.width - indent_, cell());
    return std::max<uint64_t>(4, static_cast<uint64_t>(room / cell()));
}

uint64_t LongLineRows::snap_forward(const ParagraphSpan& span, uint64_t offset) const {
    for (int k = 0; k < 3 && offset < length_ && is_utf8_continuation(byte_of(span, offset)); ++k) ++offset;
    return std::min(offset, length_);
}

void LongLineRows::update_row_estimate() {
    if (!settings_.wrap || pass_complete_) return;
    const Checkpoint& f = checkpoints_.back();
    const uint64_t rest = length_ > f.start ? length_ - f.start : 0;
    const uint64_t per_row = cells_per_row();
    rows_ = f.row + std::max<uint64_t>(1, (rest + per_row - 1) / per_row);
}

LongLineRows::Row LongLineRows::estimated_row(const ParagraphSpan& span, uint64_t row) const {
    const Checkpoint& f = checkpoints_.back();
    const uint64_t per_row = cells_per_row();
    const uint64_t j = row - f.row;
    const auto start_of = [&](uint64_t k) {
        if (k == 0) return f.start;
        if (k > (length_ - f.start) / per_row) return length_;
        return snap_forward(span, f.start + k * per_row);
    };
    const uint64_t start = start_of(j);
    const uint64_t end = row + 1 >= rows_ ? length_ : std::max(start, start_of(j + 1));
    return {start, end, static_cast<double>(end - start) * cell()};
}

uint64_t LongLineRows::estimated_row_of_byte(const ParagraphSpan& span, uint64_t byte) const {
    const Checkpoint& f = checkpoints_.back();
    uint64_t j = std::min((byte - f.start) / cells_per_row(), rows_ - 1 - f.row);
    // A byte at a boundary belongs to the upper row.
    while (j > 0 && byte <= estimated_row(span, f.row + j).start) --j;
    return f.row + j;
}

template <class Until>
bool LongLineRows::extend_line_marks(const ParagraphSpan& span, Marks& m, uint64_t target, Until&& until) {
    if (m.complete || until(m.marks.back())) return true;
    // A target far beyond the known region is estimated at once.
    const uint64_t limit = m.marks.back().offset + limits_.query_walk_bytes;
    if (target > limit) return false;
    extend_marks(span, m, [&](const Mark& mark) { return until(mark) || mark.offset >= limit; });
    if (m.complete) pass_complete_ = true;
    return m.complete || until(m.marks.back());
}

uint64_t LongLineRows::offset_near_x(const Marks& m, double x) const {
    const Mark& known = m.marks.back();
    if (x <= known.x) return known.offset;
    return known.offset + static_cast<uint64_t>(std::min((x - known.x) / cell(), 1.8e19));
}

LongLineRows::EstimatedPiece LongLineRows::estimated_piece(const ParagraphSpan& span, const Mark& known, size_t k) {
    EstimatedPiece p;
    p.start = pieces_[k];
    p.end = has_piece(span, k) ? pieces_[k + 1] : length_;
    p.x = estimated_x(known, p.start);
    p.end_x = estimated_x(known, p.end);
    return p;
}

void LongLineRows::stops_between(const ParagraphSpan& span, uint64_t row, double x_from, double x_to,
                                 std::vector<RowStop>& out) {
    out.clear();
    ensure_ascii_advances();
    const Row r = row_record(span, row);
    if (!is_long_row(r)) {
        const VisualLine& line = stops(span, row);
        const size_t after = static_cast<size_t>(
            std::upper_bound(line.stop_x.begin(), line.stop_x.end(), x_from) - line.stop_x.begin());
        for (size_t k = after > 0 ? after - 1 : 0; k < line.stop_x.size(); ++k) {
            out.push_back({line.stop_byte[k], line.stop_x[k]});
            if (line.stop_x[k] >= x_to) break;
        }
        return;
    }
    Marks& m = marks(span, row);
    const bool deferred = !settings_.wrap && limits_.deferred_pass;
    const auto reached = [x_from](const Mark& mark) { return mark.x >= x_from; };
    bool exact = true;
    if (deferred) {
        exact = extend_line_marks(span, m, offset_near_x(m, x_from), reached);
    } else {
        extend_marks(span, m, reached);
    }
    const Mark known = m.marks.back();
    uint64_t from = r.start;
    double x = 0;
    if (exact || known.x > x_from) {
        const auto it = std::partition_point(m.marks.begin(), m.marks.end(),
                                             [x_from](const Mark& mark) { return mark.x <= x_from; });
        const Mark start = it == m.marks.begin() ? m.marks.front() : *(it - 1);
        from = start.offset;
        x = start.x;
    } else {
        const auto cells = static_cast<uint64_t>(std::max(0.0, (x_from - known.x) / cell()));
        const uint64_t raw = std::min(known.offset + cells, length_ > 0 ? length_ - 1 : 0);
        from = pieces_[piece_of(span, raw)];
        x = estimated_x(known, from);
    }
    out.push_back({from, x});
    const bool estimating = deferred && !m.complete;
    // x_from lies in the first piece walked; the span ends within two more.
    const size_t first_piece = piece_of(span, from);
    for (size_t k = first_piece; k < first_piece + 3 && has_piece(span, k) && pieces_[k] < r.end; ++k) {
        const uint64_t piece_start = pieces_[k];
        const uint64_t piece_end = std::min(pieces_[k + 1], r.end);
        double clamp = kNoClamp;
        if (estimating && piece_end > known.offset) {
            if (piece_start > from) x = estimated_x(known, piece_start);
            clamp = estimated_x(known, piece_end);
        }
        const PiecePtr p = piece(span, k, /*with_breaks=*/false);
        for (PieceCursor c(*p, from); !c.done() && c.at < piece_end;) {
            const uint64_t at = c.at;
            x += cluster_advance(c.bytes(at), c.step(), x);
            const uint64_t end = c.at;
            // In an estimated piece the stops stay below the next piece's
            // estimate, and the piece's last stop is that estimate.
            const RowStop shown{end, clamp == kNoClamp ? x : (end >= piece_end ? clamp : std::min(x, clamp))};
            if (shown.x <= x_from && out.size() == 1) {
                out.front() = shown;
                continue;
            }
            out.push_back(shown);
            // Far out on a huge line neighbouring x values can be one double:
            // the count of stops bounds the walk as well.
            if (shown.x >= x_to || out.size() >= kMaxSpanStops) return;
        }
        from = piece_end;
    }
}

bool LongLineRows::advance_pass(const ParagraphSpan& span, uint64_t bytes) {
    if (pass_complete_) return true;
    if (!settings_.wrap) {
        Marks& m = marks(span, 0);
        const uint64_t target = m.marks.back().offset + std::max<uint64_t>(bytes, 1);
        extend_marks(span, m, [target](const Mark& mark) { return mark.offset >= target; });
        if (m.complete) pass_complete_ = true;
        return pass_complete_;
    }
    blocks_.clear();
    stops_.clear();
    const Checkpoint from = checkpoints_.back();
    checkpoints_.pop_back();
    const uint64_t stop_at = from.start + std::min(std::max<uint64_t>(bytes, 1), length_);
    bool first = true;
    bool stopped = false;
    // A checkpoint at the first row of each step, at every long row and the
    // row after it, and once a window of bytes has passed: the rows between
    // two checkpoints are then short and span less than two windows.
    run_rows(span, from, [&](uint64_t row, uint64_t start, uint64_t resume, uint64_t end, double width) {
        if (!first && start >= stop_at) {
            checkpoints_.push_back({row, start, resume, end, width});
            stopped = true;
            return false;
        }
        const bool long_row = end - start > limits_.window_bytes;
        if (first || pass_previous_long_ || long_row || start - pass_last_start_ >= limits_.window_bytes) {
            checkpoints_.push_back({row, start, resume, end, width});
            pass_last_start_ = start;
        }
        first = false;
        pass_previous_long_ = long_row;
        rows_ = row + 1;
        return true;
    });
    if (!stopped) pass_complete_ = true;
    update_row_estimate();
    return pass_complete_;
}

uint64_t LongLineRows::pass_reached() const {
    if (pass_complete_) return length_;
    if (settings_.wrap) return checkpoints_.back().start;
    for (const Marks& m : marks_) {
        if (m.row == 0) return m.marks.back().offset;
    }
    return 0;
}

LongLineRows::PassState LongLineRows::export_pass() const {
    PassState pass;
    pass.pieces = pieces_;
    pass.pieces_complete = pieces_complete_;
    for (const Marks& m : marks_) {
        if (m.row != 0 || settings_.wrap) continue;
        for (const Mark& mark : m.marks) pass.marks.push_back({mark.offset, mark.x});
        pass.marks_complete = m.complete;
    }
    pass.checkpoints = checkpoints_;
    pass.rows = rows_;
    pass.complete = pass_complete_;
    pass.last_start = pass_last_start_;
    pass.previous_long = pass_previous_long_;
    return pass;
}

bool LongLineRows::adopt_pass(const PassState& pass) {
    if (pass_complete_ || pass.pieces.empty() || pass.pieces.front() != 0) return false;
    if (pass.pieces_complete && pass.pieces.back() != length_) return false;
    if (!pass.pieces_complete && pass.pieces.back() > length_) return false;
    uint64_t reach = 0;
    if (pass.complete) {
        reach = length_;
    } else if (settings_.wrap) {
        if (pass.checkpoints.empty()) return false;
        reach = pass.checkpoints.back().start;
    } else {
        if (pass.marks.empty()) return false;
        reach = pass.marks.back().byte;
    }
    if (reach <= pass_reached() && !pass.complete) return false;
    if (settings_.wrap && pass.checkpoints.empty()) return false;
    if (!settings_.wrap && (pass.marks.empty() || pass.marks.front().byte != 0)) return false;
    if (pass.pieces.size() > pieces_.size()) {
        pieces_ = pass.pieces;
        pieces_complete_ = pass.pieces_complete;
    }
    blocks_.clear();
    stops_.clear();
    if (settings_.wrap) {
        checkpoints_ = pass.checkpoints;
        rows_ = pass.rows;
    } else {
        marks_.clear();
        Marks& m = cache_slot(marks_, kMarksCacheSize);
        m.row = 0;
        m.end = length_;
        m.used = ++clock_;
        for (const RowStop& stop : pass.marks) m.marks.push_back({stop.byte, stop.x});
        m.complete = pass.marks_complete;
    }
    pass_complete_ = pass.complete;
    pass_last_start_ = pass.last_start;
    pass_previous_long_ = pass.previous_long;
    update_row_estimate();
    return true;
}

}  // namespace editor::layout
