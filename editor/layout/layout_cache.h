// Least-recently-used cache of wrapped paragraphs keyed by document line,
// each entry stamped with the settings it was laid out under. Owned by the
// layout manager and used on its thread only.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <vector>

#include "editor/layout/paragraph_layout.h"

namespace editor::layout {

class LayoutCache {
public:
    struct Node {
        uint32_t line = 0;
        ParagraphLayout layout;
    };
    using Position = std::list<Node>::iterator;

    explicit LayoutCache(uint64_t capacity = 4096);

    uint64_t capacity() const { return capacity_; }
    void set_capacity(uint64_t capacity);
    size_t size() const { return map_.size(); }

    // The line's node, without changing the recency order.
    std::optional<Position> find(uint32_t line);
    // Makes the node the most recently used.
    void touch(Position position);
    // Drops least recently used nodes while more than `capacity` are held.
    void evict_if_needed();

    // The cached layout when all four stamps match (the width exactly);
    // recency is not changed.
    const ParagraphLayout* peek(uint32_t line, uint64_t layout_generation, double width,
                                uint64_t measurer_generation, uint64_t indent_generation) const;
    // Replaces the line's layout (no eviction) or adds a node, and makes it
    // the most recently used.
    void put(uint32_t line, ParagraphLayout layout);
    void invalidate(uint32_t line);
    // After an edit that removed `removed` or inserted `inserted` line breaks
    // starting in line `at`: drops lines at..at + removed and renumbers the
    // lines after them, keeping the recency order. Numbers saturate.
    void splice_lines(uint32_t at, int removed, int inserted);
    void clear();

    // Cached lines, most recently used first.
    std::vector<uint32_t> lines_by_recency() const;

private:
    void rebuild_map();

    uint64_t capacity_;
    std::list<Node> nodes_;  // most recently used at the front
    std::unordered_map<uint32_t, Position> map_;
};

}  // namespace editor::layout
