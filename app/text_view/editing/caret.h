// One caret of a text view: a byte range of the document (the fixed anchor
// and the moving head) plus the hints that keep vertical movement on a
// steady column.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zun_app {

struct Caret {
    static constexpr uint32_t kNoColumn = 0xFFFFFFFFu;
    static constexpr double kNoX = -1.0f;

    uint64_t anchor = 0;
    uint64_t head = 0;  // where the caret is drawn
    uint32_t preferred_column = kNoColumn;  // sticky display column for line-wise moves
    // 1 when a visual End put the caret at the end of a visual row: at a
    // soft-wrap boundary it is drawn at the end of the upper row.
    uint32_t end_affinity = 0;
    double preferred_x = kNoX;  // sticky x in pixels for visual moves

    static Caret at(uint64_t offset) { return spanning(offset, offset); }
    static Caret spanning(uint64_t anchor, uint64_t head) {
        Caret c;
        c.anchor = anchor;
        c.head = head;
        return c;
    }

    uint64_t start() const { return std::min(anchor, head); }
    uint64_t end() const { return std::max(anchor, head); }
    bool has_selection() const { return anchor != head; }
    void reset_hints() {
        preferred_column = kNoColumn;
        preferred_x = kNoX;
    }

    friend bool operator==(const Caret&, const Caret&) = default;
};

}  // namespace zun_app
