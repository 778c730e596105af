#include "app/editor_tab/editor/tab_word_occurrences.h"

#include <QTimer>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/editor/tab_find.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/search/search_engine.h"

namespace zun_app {
namespace {

constexpr editor::SearchOptions kWordOptions{true, true, false};

std::vector<editor::Range> occurrences_in(const editor::PieceTable& table, const std::string& word, uint64_t from,
                                          uint64_t to) {
    if (to <= from) return {};
    return editor::SearchEngine::find_all_in_range(table, word, from, to, kWordOptions);
}

std::optional<editor::Range> first_in(const editor::PieceTable& table, const std::string& word, uint64_t from,
                                      uint64_t to) {
    editor::SearchOutcome outcome;
    const std::vector<editor::Range> hits =
        editor::SearchEngine::find_all_in_range(table, word, from, to, kWordOptions, 1, outcome);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

// The word the caret's head touches on either side (a selection does not
// prevent it) and its bytes.
std::optional<std::pair<editor::Range, std::string>> word_at_head(const TextView* view,
                                                                  const editor::Document* document) {
    if (!view || !document) return std::nullopt;
    const std::optional<editor::Range> word = view->word_touching(view->carets().primary().head);
    if (!word) return std::nullopt;
    return std::make_pair(*word, document->table.substr(word->start, word->length()));
}

}  // namespace

void TabWordOccurrences::schedule() {
    if (!timer_) {
        timer_ = new QTimer(&tab_);
        timer_->setSingleShot(true);
        timer_->setInterval(EditorWidget::kWordHighlightMs);
        QObject::connect(timer_, &QTimer::timeout, &tab_, [this] {
            due_on_show_ = !tab_.isVisible();
            if (!due_on_show_) recompute();
        });
    }
    timer_->start();
}

void TabWordOccurrences::shown() {
    if (!due_on_show_) return;
    due_on_show_ = false;
    schedule();
}

void TabWordOccurrences::recompute() {
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!view) return;
    if (!document) {
        view->set_word_occurrences({});
        return;
    }
    const Caret& primary = view->carets().primary();
    const std::optional<editor::Range> word =
        primary.anchor == primary.head ? view->word_range_at(primary.head) : std::nullopt;
    if (!word) {
        view->set_word_occurrences({});
        return;
    }
    const editor::PieceTable& table = document->table;
    const std::string needle = table.substr(word->start, word->length());

    // The lines near the view, and the lines around the caret when it lies
    // outside them; both bounded in bytes as well as in lines.
    const editor::Range near = tab_.find_.viewport_scan_range();
    std::vector<editor::Range> list = occurrences_in(table, needle, near.start, near.end);
    const uint64_t head = primary.head;
    const bool inside = head >= near.start && (head < near.end || near.end == table.size());
    if (!inside) {
        const uint32_t lines = table.line_count();
        const uint32_t caret_line = table.to_location(head).line;
        constexpr uint32_t kCaretMargin = EditorWidget::kCaretMarginLines;
        constexpr uint64_t kMarginBytes = EditorWidget::kViewMarginBytes;
        const uint32_t first = caret_line < kCaretMargin ? 0 : caret_line - kCaretMargin;
        const uint32_t last =
            static_cast<uint32_t>(std::min<uint64_t>(uint64_t{caret_line} + kCaretMargin, lines - uint64_t{1}));
        uint64_t from = std::max(table.offset_of_line(first), head - std::min(head, kMarginBytes));
        uint64_t to = last + uint64_t{1} >= lines ? table.size() : table.offset_of_line(last + 1);
        to = std::min(to, head + std::min(table.size() - head, kMarginBytes));
        if (head >= near.end) {
            from = std::max(from, near.end);
            std::vector<editor::Range> around = occurrences_in(table, needle, from, to);
            list.insert(list.end(), around.begin(), around.end());
        } else {
            to = std::min(to, near.start);
            std::vector<editor::Range> around = occurrences_in(table, needle, from, to);
            around.insert(around.end(), list.begin(), list.end());
            list = std::move(around);
        }
    }
    view->set_word_occurrences(std::move(list));
}

uint64_t TabWordOccurrences::viewport_byte_span() const {
    const TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!view || !document) return EditorWidget::kSmallestStepBytes;
    const editor::PieceTable& table = document->table;
    const uint64_t first = view->first_visible_line();
    const uint64_t rows = static_cast<uint64_t>(std::max(0, view->visible_line_count()));
    const uint64_t start = table.offset_of_line(static_cast<uint32_t>(std::min<uint64_t>(first, UINT32_MAX)));
    const uint64_t end = first + rows >= table.line_count()
                             ? table.size()
                             : table.offset_of_line(static_cast<uint32_t>(first + rows));
    return std::clamp(end > start ? end - start : 0, EditorWidget::kSmallestStepBytes,
                      EditorWidget::kLargestWindowBytes);
}

// Both jumps search in chunks away from the word, each chunk twice the one
// before up to the largest window, and give up after the scan budget of
// the windowed find in each direction they try, without moving.
void TabWordOccurrences::next() {
    const auto found = word_at_head(tab_.view_, tab_.document_.get());
    if (!found) return;
    const auto& [word, needle] = *found;
    const editor::PieceTable& table = tab_.document_->table;
    const uint64_t step = viewport_byte_span();
    const auto pass = [&](uint64_t from, uint64_t to) -> std::optional<editor::Range> {
        uint64_t chunk = step;
        for (uint64_t scanned = 0; from < to && scanned < EditorWidget::kScanBudgetBytes;) {
            const uint64_t end = std::min(from + std::min(chunk, EditorWidget::kScanBudgetBytes - scanned), to);
            if (std::optional<editor::Range> hit = first_in(table, needle, from, end)) return hit;
            scanned += end - from;
            from = end;
            chunk = std::min(chunk * 2, std::max(step, EditorWidget::kLargestWindowBytes));
        }
        return std::nullopt;
    };
    std::optional<editor::Range> target = pass(word.end, table.size());
    if (!target) target = pass(0, word.start);
    if (target) jump_to(*target);
}

void TabWordOccurrences::prev() {
    const auto found = word_at_head(tab_.view_, tab_.document_.get());
    if (!found) return;
    const auto& [word, needle] = *found;
    const editor::PieceTable& table = tab_.document_->table;
    const uint64_t step = viewport_byte_span();
    const auto pass = [&](uint64_t from, uint64_t down_to) -> std::optional<editor::Range> {
        uint64_t chunk = step;
        for (uint64_t scanned = 0; from > down_to && scanned < EditorWidget::kScanBudgetBytes;) {
            const uint64_t start = from - std::min({chunk, from - down_to, EditorWidget::kScanBudgetBytes - scanned});
            const std::vector<editor::Range> hits = occurrences_in(table, needle, start, from);
            if (!hits.empty()) return hits.back();
            scanned += from - start;
            from = start;
            chunk = std::min(chunk * 2, std::max(step, EditorWidget::kLargestWindowBytes));
        }
        return std::nullopt;
    };
    std::optional<editor::Range> target = pass(word.start, 0);
    if (!target) target = pass(table.size(), word.end);
    if (target) jump_to(*target);
}

void TabWordOccurrences::jump_to(const editor::Range& range) {
    TextView* view = tab_.view_;
    if (!view) return;
    view->set_primary_range(range.start, range.start);
    if (tab_.controller_) tab_.controller_->on_caret_moved_externally();
    view->scroll_to_primary();
}

}  // namespace zun_app
