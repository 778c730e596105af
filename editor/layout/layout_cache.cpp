#include "editor/layout/layout_cache.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace editor::layout {

LayoutCache::LayoutCache(uint64_t capacity) : capacity_(capacity) { map_.max_load_factor(1.0f); }

void LayoutCache::set_capacity(uint64_t capacity) {
    capacity_ = capacity;
    evict_if_needed();
}

std::optional<LayoutCache::Position> LayoutCache::find(uint32_t line) {
    auto it = map_.find(line);
    if (it == map_.end()) return std::nullopt;
    return it->second;
}

void LayoutCache::touch(Position position) { nodes_.splice(nodes_.begin(), nodes_, position); }

void LayoutCache::evict_if_needed() {
    while (map_.size() > capacity_ && !nodes_.empty()) {
        map_.erase(nodes_.back().line);
        nodes_.pop_back();
    }
}

const ParagraphLayout* LayoutCache::peek(uint32_t line, uint64_t layout_generation, double width,
                                         uint64_t measurer_generation, uint64_t indent_generation) const {
    auto it = map_.find(line);
    if (it == map_.end()) return nullptr;
    const ParagraphLayout& layout = it->second->layout;
    if (layout.layout_generation != layout_generation || layout.width != width ||
        layout.measurer_generation != measurer_generation || layout.indent_generation != indent_generation) {
        return nullptr;
    }
    return &layout;
}

void LayoutCache::put(uint32_t line, ParagraphLayout layout) {
    auto it = map_.find(line);
    if (it != map_.end()) {
        it->second->layout = std::move(layout);
        touch(it->second);
        return;
    }
    nodes_.push_front(Node{line, std::move(layout)});
    map_.emplace(line, nodes_.begin());
    evict_if_needed();
}

void LayoutCache::invalidate(uint32_t line) {
    auto it = map_.find(line);
    if (it == map_.end()) return;
    nodes_.erase(it->second);
    map_.erase(it);
}

void LayoutCache::splice_lines(uint32_t at, int removed, int inserted) {
    const int64_t gone = std::max(removed, 0);
    const int64_t shift = static_cast<int64_t>(std::max(inserted, 0)) - gone;
    const int64_t last_changed = static_cast<int64_t>(at) + gone;
    constexpr int64_t kMaxLine = std::numeric_limits<uint32_t>::max();
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        const int64_t line = it->line;
        if (line >= at && line <= last_changed) {
            it = nodes_.erase(it);
            continue;
        }
        if (line > at) it->line = static_cast<uint32_t>(std::clamp<int64_t>(line + shift, 0, kMaxLine));
        ++it;
    }
    rebuild_map();
}

void LayoutCache::rebuild_map() {
    map_.clear();
    map_.rehash(static_cast<size_t>(static_cast<double>(nodes_.size()) / map_.max_load_factor()) + 1);
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        // Only saturation at the largest line number can make two nodes meet;
        // the more recently used one stays.
        if (!map_.emplace(it->line, it).second) {
            it = nodes_.erase(it);
            continue;
        }
        ++it;
    }
}

void LayoutCache::clear() {
    map_.clear();
    nodes_.clear();
}

std::vector<uint32_t> LayoutCache::lines_by_recency() const {
    std::vector<uint32_t> lines;
    lines.reserve(nodes_.size());
    for (const Node& node : nodes_) lines.push_back(node.line);
    return lines;
}

}  // namespace editor::layout
