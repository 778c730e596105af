#include "app/editor_tab/helpers/line_col_for_offset.h"

#include <algorithm>
#include <optional>

#include "editor/buffer/shared_prefix.h"
#include "editor/encoding/byte_scan.h"

namespace zun_app {

namespace {

using editor::PieceTable;

// The previous answer. Holding its tree keeps that tree's nodes alive, so a
// node met in both trees proves they are of one table; the buffers a piece
// points into stay with the table.
struct LastAnswer {
    const editor::Document* document = nullptr;
    uint64_t version = 0;
    PieceTable::NodePtr root;
    uint32_t line = 0;
    uint64_t line_start = 0;
    uint64_t offset = 0;
    uint64_t count = 0;  // code points in [line_start, offset)
};

thread_local LastAnswer t_last;

// Code points in [from, from + length) of the tree `root` of `table`;
// nothing when reading the mapping faulted.
std::optional<uint64_t> count_code_points(const PieceTable& table, const PieceTable::NodePtr& root, uint64_t from,
                                          uint64_t length) {
    uint64_t total = 0;
    const bool read = table.for_each_chunk(PieceTable::Snapshot{root, 0, 0}, from, length, [&total](std::string_view chunk) {
        total += editor::detail::count_non_continuation(reinterpret_cast<const unsigned char*>(chunk.data()),
                                                        chunk.size());
    });
    if (!read) return std::nullopt;
    return total;
}

// The code points before `offset` on the line from `line_start`, continued
// from the last answer when that is cheaper than counting from the start;
// nothing when the last answer does not apply.
std::optional<uint64_t> continue_last(const editor::Document& document, const PieceTable::NodePtr& root,
                                      uint32_t line, uint64_t line_start, uint64_t offset) {
    const LastAnswer& last = t_last;
    if (last.document != &document || last.line != line || last.line_start != line_start) return std::nullopt;
    const PieceTable& table = document.table;
    // How much of the text before the last answer is certainly unchanged.
    uint64_t unchanged = 0;
    if (last.root == root) {
        unchanged = last.offset;
    } else {
        if (table.version() != last.version) return std::nullopt;
        const editor::SharedPrefix prefix = editor::shared_prefix(last.root, root, last.offset);
        // A table that never took content (version 0) is told apart from
        // another one at the same address only by a shared node.
        if (last.version == 0 && !prefix.shared_node) return std::nullopt;
        unchanged = prefix.bytes;
    }
    if (unchanged < line_start) return std::nullopt;

    const uint64_t undo_cost = last.offset - unchanged;
    const uint64_t move_cost = offset > unchanged ? offset - unchanged : unchanged - offset;
    if (undo_cost + move_cost >= offset - line_start) return std::nullopt;

    // Back from the last answer to where the texts part, in the old tree...
    uint64_t count = last.count;
    if (undo_cost > 0) {
        const auto behind = count_code_points(table, last.root, unchanged, undo_cost);
        if (!behind || *behind > count) return std::nullopt;
        count -= *behind;
    }
    // ...then to the offset in the current one.
    if (offset >= unchanged) {
        const auto ahead = count_code_points(table, root, unchanged, offset - unchanged);
        if (!ahead) return std::nullopt;
        return count + *ahead;
    }
    const auto behind = count_code_points(table, root, offset, unchanged - offset);
    if (!behind || *behind > count) return std::nullopt;
    return count - *behind;
}

}  // namespace

std::pair<int, int> line_col_for_offset(const editor::Document& document, uint64_t offset) {
    const PieceTable& table = document.table;
    offset = std::min(offset, table.size());
    const uint32_t line = table.line_at(offset);
    // While a large file is still indexed a line start can be an estimate;
    // it never lies past the offset it was asked for.
    const uint64_t line_start = std::min(table.offset_of_line(line), offset);
    const PieceTable::NodePtr root = table.snapshot().root;

    std::optional<uint64_t> count = continue_last(document, root, line, line_start, offset);
    if (!count) count = count_code_points(table, root, line_start, offset - line_start);
    if (count) {
        t_last = LastAnswer{&document, table.version(), root, line, line_start, offset, *count};
        return {one_based_saturated(line), one_based_saturated(*count)};
    }
    // The file shrank underneath its mapping: answer the line alone.
    t_last = LastAnswer{};
    return {one_based_saturated(line), 1};
}

}  // namespace zun_app
