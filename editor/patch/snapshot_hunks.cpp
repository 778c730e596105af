#include "editor/patch/snapshot_hunks.h"

#include <algorithm>
#include <optional>
#include <string>

namespace editor {

namespace {

// A piece of a snapshot with the text offset at which it begins.
struct Placed {
    Piece piece;
    uint64_t position = 0;

    uint64_t end() const { return piece.start + piece.length; }
};

// Bytes both snapshots share.
struct Run {
    uint64_t base_pos = 0;
    uint64_t new_pos = 0;
    uint64_t length = 0;
};

// Base range [base_start, base_end) becomes new range [new_start, new_end).
struct Edit {
    uint64_t base_start = 0;
    uint64_t base_end = 0;
    uint64_t new_start = 0;
    uint64_t new_end = 0;
};

std::vector<Placed> placed(const std::vector<Piece>& pieces) {
    std::vector<Placed> out;
    out.reserve(pieces.size());
    uint64_t position = 0;
    for (const Piece& piece : pieces) {
        out.push_back(Placed{piece, position});
        position += piece.length;
    }
    return out;
}

// Shared runs in ascending new position. A snapshot never holds one buffer
// byte twice, so the base pieces sorted by buffer start are sorted by their
// ends as well, which makes the binary search valid.
std::vector<Run> shared_runs(const std::vector<Placed>& base_sorted, const std::vector<Placed>& current) {
    std::vector<Run> runs;
    const auto lies_before = [](const Placed& p, const Placed& q) {
        return p.piece.buffer < q.piece.buffer || (p.piece.buffer == q.piece.buffer && p.end() <= q.piece.start);
    };
    for (const Placed& q : current) {
        auto it = std::partition_point(base_sorted.begin(), base_sorted.end(),
                                       [&](const Placed& p) { return lies_before(p, q); });
        for (; it != base_sorted.end() && it->piece.buffer == q.piece.buffer && it->piece.start < q.end(); ++it) {
            const Placed& p = *it;
            const uint64_t from = std::max(p.piece.start, q.piece.start);
            const uint64_t to = std::min(p.end(), q.end());
            Run run{from - p.piece.start + p.position, from - q.piece.start + q.position, to - from};
            if (!runs.empty()) {
                Run& last = runs.back();
                if (last.base_pos + last.length == run.base_pos && last.new_pos + last.length == run.new_pos) {
                    last.length += run.length;
                    continue;
                }
            }
            runs.push_back(run);
        }
    }
    return runs;
}

void add_edit(std::vector<Edit>& edits, const Edit& edit, uint64_t context) {
    // gap < 2 * context, without overflow for any context.
    const uint64_t gap = edits.empty() ? 0 : edit.base_start - edits.back().base_end;
    if (!edits.empty() && (gap < context || gap - context < context)) {
        edits.back().base_end = edit.base_end;
        edits.back().new_end = edit.new_end;
        return;
    }
    edits.push_back(edit);
}

std::vector<Edit> edits_of(const PieceTable& table, const PieceTable::Snapshot& base,
                           const PieceTable::Snapshot& current, uint64_t context) {
    if (base.root == current.root) return {};
    std::vector<Placed> base_sorted = placed(table.pieces(base));
    const std::vector<Placed> current_placed = placed(table.pieces(current));
    std::sort(base_sorted.begin(), base_sorted.end(), [](const Placed& x, const Placed& y) {
        if (x.piece.buffer != y.piece.buffer) return x.piece.buffer < y.piece.buffer;
        return x.piece.start < y.piece.start;
    });

    std::vector<Edit> edits;
    uint64_t a = 0;
    uint64_t b = 0;
    for (const Run& run : shared_runs(base_sorted, current_placed)) {
        if (run.base_pos < a) continue;  // moved backwards: removed and inserted again
        if (run.base_pos != a || run.new_pos != b) add_edit(edits, Edit{a, run.base_pos, b, run.new_pos}, context);
        a = run.base_pos + run.length;
        b = run.new_pos + run.length;
    }
    if (a != base.size || b != current.size) add_edit(edits, Edit{a, base.size, b, current.size}, context);
    return edits;
}

}  // namespace

std::vector<patch::Hunk> snapshot_hunks(const PieceTable& table, const PieceTable::Snapshot& base,
                                        const PieceTable::Snapshot& current, uint64_t context, bool* read_ok) {
    if (read_ok) *read_ok = true;
    std::vector<patch::Hunk> hunks;
    const auto read = [&](const PieceTable::Snapshot& from, uint64_t offset, uint64_t length, std::string& out) {
        std::optional<std::string> bytes = table.try_substr(from, offset, length);
        if (!bytes) return false;
        out = std::move(*bytes);
        return true;
    };
    for (const Edit& e : edits_of(table, base, current, context)) {
        patch::Hunk h;
        h.position = e.base_start;
        const uint64_t before = std::min(context, e.base_start);
        if (!read(base, e.base_start - before, before, h.before) ||
            !read(base, e.base_start, e.base_end - e.base_start, h.removed) ||
            !read(current, e.new_start, e.new_end - e.new_start, h.inserted) ||
            !read(base, e.base_end, context, h.after)) {
            if (read_ok) *read_ok = false;
            return {};
        }
        hunks.push_back(std::move(h));
    }
    return hunks;
}

uint64_t snapshot_change_bytes(const PieceTable& table, const PieceTable::Snapshot& base,
                               const PieceTable::Snapshot& current, uint64_t context) {
    uint64_t total = 0;
    for (const Edit& e : edits_of(table, base, current, context)) {
        total += (e.base_end - e.base_start) + (e.new_end - e.new_start);
    }
    return total;
}

}  // namespace editor
