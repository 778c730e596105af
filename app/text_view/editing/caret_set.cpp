#include "app/text_view/editing/caret_set.h"

#include <algorithm>
#include <climits>

#include "app/text_view/editing/caret_steps.h"
#include "editor/document/document.h"

namespace zun_app {

namespace {

const editor::PieceTable& table_of(const editor::Document& document) { return document.table; }

// The first offset of `line`, never after `at_most` (line estimates of a
// table still being indexed may disagree with the offset they came from).
uint64_t line_start_at_most(const editor::PieceTable& table, uint32_t line, uint64_t at_most) {
    return std::min(table.offset_of_line(line), at_most);
}

}  // namespace

void CaretSet::normalize_and_dedup() {
    if (items.empty()) {
        items.push_back(Caret::at(0));
        return;
    }
    std::sort(items.begin(), items.end(), [](const Caret& a, const Caret& b) {
        if (a.start() != b.start()) return a.start() < b.start();
        return a.end() < b.end();
    });
    std::vector<Caret> merged;
    merged.reserve(items.size());
    size_t group = 0;  // first caret of the group being merged
    while (group < items.size()) {
        uint64_t start = items[group].start();
        uint64_t end = items[group].end();
        size_t next = group + 1;
        // A caret that starts at or before the group's end shares bytes or an
        // edge with it: an edit at one would shift or erase the other's text.
        while (next < items.size() && items[next].start() <= end) {
            end = std::max(end, items[next].end());
            ++next;
        }
        if (next == group + 1) {
            merged.push_back(items[group]);
        } else {
            bool any_forward = false;
            bool any_backward = false;
            for (size_t k = group; k < next; ++k) {
                any_forward = any_forward || items[k].head > items[k].anchor;
                any_backward = any_backward || items[k].head < items[k].anchor;
            }
            const bool backward = any_backward && !any_forward;
            Caret joined = backward ? Caret::spanning(end, start) : Caret::spanning(start, end);
            // The caret whose head the joined one keeps lends it its hints,
            // so a run of vertical moves stays on its column.
            for (size_t k = group; k < next; ++k) {
                if (items[k].head == joined.head) {
                    joined.preferred_column = items[k].preferred_column;
                    joined.preferred_x = items[k].preferred_x;
                    joined.end_affinity = items[k].end_affinity;
                    break;
                }
            }
            merged.push_back(joined);
        }
        group = next;
    }
    // Disjoint now, so the order by start is also the order by head.
    items = std::move(merged);
}

void CaretSet::clamp_to(uint64_t size) {
    for (Caret& c : items) {
        c.anchor = std::min(c.anchor, size);
        c.head = std::min(c.head, size);
    }
    normalize_and_dedup();
}

void CaretSet::set_primary_range(uint64_t anchor, uint64_t head) {
    if (items.empty()) items.push_back(Caret::at(0));
    items.front() = Caret::spanning(anchor, head);
    items.erase(std::remove_if(items.begin() + 1, items.end(), [&](const Caret& c) { return c.head == head; }),
                items.end());
}

void CaretSet::collapse_to_primary() {
    if (items.empty()) items.push_back(Caret::at(0));
    items.resize(1);
    items.front().reset_hints();
}

void CaretSet::reset_to(uint64_t offset) { items.assign(1, Caret::at(offset)); }

void CaretSet::apply_per_caret(const std::function<void(Caret&)>& f) {
    std::sort(items.begin(), items.end(), [](const Caret& a, const Caret& b) { return a.head > b.head; });
    for (Caret& c : items) f(c);
    normalize_and_dedup();
}

void CaretSet::move_vertical(bool extend, const editor::Document& document, int delta) {
    const editor::PieceTable& table = table_of(document);
    const uint64_t size = table.size();
    const int64_t lines = table.line_count();
    for (Caret& c : items) {
        c.head = std::min(c.head, size);
        const uint32_t line = table.line_at(c.head);
        const uint64_t start = line_start_at_most(table, line, c.head);
        if (c.preferred_column == Caret::kNoColumn) {
            c.preferred_column = static_cast<uint32_t>(std::max(0, visual_column_at(table, start, c.head, tab_width)));
        }
        const int64_t target = int64_t{line} + delta;
        if (target < 0) {
            c.head = 0;
        } else if (target >= lines) {
            c.head = size;
        } else {
            const auto target_line = static_cast<uint32_t>(target);
            const int column = static_cast<int>(std::min<uint32_t>(c.preferred_column, INT_MAX));
            c.head = offset_of_visual_column(table, table.offset_of_line(target_line),
                                             line_content_end(table, target_line), column, tab_width);
        }
        if (!extend) c.anchor = c.head;
    }
    normalize_and_dedup();
}

void CaretSet::move_word_prev(bool extend, const editor::Document& document) {
    const editor::PieceTable& table = table_of(document);
    for (Caret& c : items) {
        const uint64_t head = std::min(c.head, table.size());
        const uint32_t line = table.line_at(head);
        const uint64_t start = line_start_at_most(table, line, head);
        if (head > start) {
            c.head = word_start_before(table, start, head);
        } else if (line > 0) {
            // At a line's start: the last word of the line before.
            c.head = word_start_before(table, table.offset_of_line(line - 1), line_content_end(table, line - 1));
        } else {
            c.head = 0;
        }
        if (!extend) c.anchor = c.head;
        c.reset_hints();
    }
    normalize_and_dedup();
}

void CaretSet::move_word_next(bool extend, const editor::Document& document) {
    const editor::PieceTable& table = table_of(document);
    const uint64_t size = table.size();
    for (Caret& c : items) {
        const uint64_t head = std::min(c.head, size);
        const uint32_t line = table.line_at(head);
        const uint64_t content_end = line_content_end(table, line);
        if (head < content_end) {
            c.head = word_end_after(table, head, content_end);
        } else if (head < size && uint64_t{line} + 1 < table.line_count()) {
            // At a line's end (a CR of its CR LF counts as the end): the end
            // of the first word of the next line.
            const uint64_t next = table.offset_of_line(line + 1);
            c.head = word_end_after(table, next, line_content_end(table, line + 1));
        } else {
            c.head = head < size ? size : head;
        }
        if (!extend) c.anchor = c.head;
        c.reset_hints();
    }
    normalize_and_dedup();
}

std::string CaretSet::line_text(const editor::Document& document, uint32_t line) {
    const editor::PieceTable& table = table_of(document);
    if (line >= table.line_count()) return {};
    const uint64_t start = table.offset_of_line(line);
    const uint64_t end = table.next_line_start(line);
    std::string text = table.substr(start, end > start ? end - start : 0);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void CaretSet::expand_selection_to_line(const editor::Document& document) {
    const editor::PieceTable& table = table_of(document);
    if (items.empty()) items.push_back(Caret::at(0));
    Caret& c = items.front();
    c.head = std::min(c.head, table.size());
    c.anchor = std::min(c.anchor, table.size());
    const uint32_t line = table.line_at(c.head);
    const uint64_t head_line_start = table.offset_of_line(line);
    const uint64_t anchor_line_start = table.offset_of_line(table.line_at(c.anchor));
    const bool whole_lines = c.head == head_line_start && c.anchor == anchor_line_start && c.anchor != c.head;
    if (!whole_lines) c.anchor = head_line_start;
    c.head = table.next_line_start(line);
    c.reset_hints();
    items.resize(1);
}

bool CaretSet::chains_match() const {
    if (items.empty() || chains.size() != items.size()) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        const SelectionChain& chain = chains[i];
        const Caret& c = items[i];
        if (chain.step < 0) {
            if (c.anchor != chain.seed_anchor || c.head != chain.seed_head) return false;
        } else {
            if (static_cast<size_t>(chain.step) >= chain.ranges.size()) return false;
            const auto& range = chain.ranges[static_cast<size_t>(chain.step)];
            if (c.anchor != range.first || c.head != range.second) return false;
        }
    }
    return true;
}

bool CaretSet::chains_usable() {
    if (chains_match()) return true;
    chains.clear();
    return false;
}

bool CaretSet::expand_selection_semantic() {
    if (!chains_usable()) return false;
    bool moved = false;
    for (size_t i = 0; i < items.size(); ++i) {
        Caret& c = items[i];
        SelectionChain& chain = chains[i];
        const uint64_t lo = c.start();
        const uint64_t hi = c.end();
        for (size_t k = static_cast<size_t>(chain.step + 1); k < chain.ranges.size(); ++k) {
            const auto& [start, end] = chain.ranges[k];
            if (start <= lo && end >= hi && (start < lo || end > hi)) {
                c.anchor = start;
                c.head = end;
                c.reset_hints();
                chain.step = static_cast<int>(k);
                moved = true;
                break;
            }
        }
    }
    return moved;
}

bool CaretSet::shrink_selection_semantic() {
    if (!chains_usable()) return false;
    bool moved = false;
    for (size_t i = 0; i < items.size(); ++i) {
        Caret& c = items[i];
        SelectionChain& chain = chains[i];
        if (chain.step < 0) continue;
        if (chain.step > 0) {
            --chain.step;
            const auto& range = chain.ranges[static_cast<size_t>(chain.step)];
            c.anchor = range.first;
            c.head = range.second;
        } else {
            chain.step = -1;
            c.anchor = chain.seed_anchor;
            c.head = chain.seed_head;
        }
        c.reset_hints();
        moved = true;
    }
    return moved;
}

void CaretSet::set_selection_chains(std::vector<SelectionChain> new_chains) {
    if (new_chains.size() != items.size()) {
        chains.clear();
        return;
    }
    chains = std::move(new_chains);
}

}  // namespace zun_app
