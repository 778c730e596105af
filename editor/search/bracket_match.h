// The partner of the bracket at the caret, for highlighting the pair and
// jumping to it. Brackets inside inert ranges (strings, comments) do not
// count, and the scan reads at most a given number of bytes, so its cost
// does not depend on the document's size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace editor {

class PieceTable;

// A span of the document in which brackets do not count.
struct InertRange {
    uint64_t start = 0;
    uint64_t length = 0;
};

// The bracket right after the caret wins over the one right before it. Only
// "([{" and ")]}" are brackets, and only the same kind is counted. `inert`
// is sorted by start and not overlapping; `budget` is the number of bytes
// read in one direction, the bracket included. Gives (open, close) offsets.
std::optional<std::pair<uint64_t, uint64_t>> match_bracket_at(const PieceTable& table, uint64_t caret,
                                                              std::span<const InertRange> inert, uint64_t budget);

}  // namespace editor
