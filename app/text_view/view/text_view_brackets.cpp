// The bracket pair at the text view's primary caret, highlighted in every
// frame, and the jump between its two brackets. Brackets inside comment and
// string spans do not count, and the scan stays within the lines that carry
// syntax spans and a fixed number of bytes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"

namespace zun_app {

namespace {

// The most bytes a bracket search reads in one direction.
constexpr uint64_t kBracketScanLimit = 131072;

}  // namespace

std::optional<std::pair<uint64_t, uint64_t>> TextView::bracket_match_at_caret() const {
    if (!doc_) return std::nullopt;
    const uint64_t head = input_.carets().primary().head;
    uint64_t limit = kBracketScanLimit;
    const editor::Range& span_window = decorations_.span_window();
    const bool windowed = !span_window.empty();
    if (windowed) {
        if (head < span_window.start || head > span_window.end) return std::nullopt;
        limit = std::min(span_window.length(), kBracketScanLimit);
    }
    std::optional<std::pair<uint64_t, uint64_t>> pair =
        editor::match_bracket_at(doc_->table, head, decorations_.bracket_inert(), limit);
    if (pair && windowed && (pair->first < span_window.start || pair->second >= span_window.end)) return std::nullopt;
    return pair;
}

void TextView::goto_matching_bracket() {
    const std::optional<std::pair<uint64_t, uint64_t>> pair = bracket_match_at_caret();
    if (!pair) return;
    const uint64_t head = input_.carets().primary().head;
    const auto [open, close] = *pair;
    const uint64_t target = head == close || head == close + 1 ? open : close;
    input_.carets().items.assign(1, Caret::at(target));
    if (controller_) controller_->on_caret_moved_externally();
    after_user_action(true);
}

}  // namespace zun_app
