#include "app/text_view/view/state/view_decorations.h"

#include <algorithm>
#include <utility>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/text_view/view/state/state_checks.h"
#include "editor/buffer/piece_table.h"

namespace zun_app {

namespace {

// Syntax classes whose brackets do not count: comments and strings.
constexpr uint32_t kCommentClass = 1;
constexpr uint32_t kStringClass = 4;

}  // namespace

int gutter_diff_hit(int line, const std::vector<DiffMarker>& markers) {
    if (line < 0) return -1;
    const auto at = static_cast<uint32_t>(line);
    for (const DiffMarker& m : markers) {
        if (m.covers(at)) return line;
    }
    return -1;
}

void ViewDecorations::set_syntax_spans(std::vector<EditorTokenSpan> spans, const editor::PieceTable* table) {
    spans_ = {};
    bump(spans_generation_, "the syntax spans' generation");
    if (table && !spans.empty()) spans_ = bucket_document_spans(std::move(spans), *table);
    bracket_inert_.clear();
    span_window_ = {};
    if (table) find_bracket_inert(*table);
}

const SpanBucket* ViewDecorations::spans_of_line(uint32_t line) const {
    if (line < spans_.first_line || line - spans_.first_line >= spans_.buckets.size()) return nullptr;
    return &spans_.buckets[line - spans_.first_line];
}

void ViewDecorations::find_bracket_inert(const editor::PieceTable& table) {
    const std::vector<SpanBucket>& buckets = spans_.buckets;
    const uint32_t first = spans_.first_line;
    if (buckets.empty() || first >= table.line_count()) return;
    const uint64_t last = uint64_t{first} + buckets.size() - 1;
    span_window_.start = table.offset_of_line(first);
    span_window_.end = last + 1 < table.line_count() ? table.offset_of_line(static_cast<uint32_t>(last + 1))
                                                     : table.size();
    for (size_t k = 0; k < buckets.size(); ++k) {
        const uint64_t line = uint64_t{first} + k;
        if (line >= table.line_count()) break;
        const uint64_t start = table.offset_of_line(static_cast<uint32_t>(line));
        for (const EditorTokenSpan& span : buckets[k]) {
            if (span.syntax_class == kCommentClass || span.syntax_class == kStringClass)
                bracket_inert_.push_back({start + span.start, span.length});
        }
    }
    // The matcher wants sorted, disjoint ranges; spans from a plug-in may
    // nest or overlap, so they are merged here.
    std::sort(bracket_inert_.begin(), bracket_inert_.end(),
              [](const editor::InertRange& a, const editor::InertRange& b) { return a.start < b.start; });
    size_t kept = 0;
    for (const editor::InertRange& range : bracket_inert_) {
        if (range.length == 0) continue;
        if (kept > 0) {
            editor::InertRange& last_kept = bracket_inert_[kept - 1];
            const uint64_t end = last_kept.start + last_kept.length;
            if (range.start <= end) {
                last_kept.length = std::max(end, range.start + range.length) - last_kept.start;
                continue;
            }
        }
        bracket_inert_[kept++] = range;
    }
    bracket_inert_.resize(kept);
}

void ViewDecorations::set_search_matches(std::vector<editor::Range> matches, std::optional<size_t> current) {
    search_matches_ = std::move(matches);
    current_match_ = current && *current < search_matches_.size() ? current : std::nullopt;
}

bool ViewDecorations::set_marked_line(int line) {
    if (line < 0) line = -1;
    if (line == marked_line_) return false;
    marked_line_ = line;
    return true;
}

bool ViewDecorations::set_theme_match_fills(bool on) {
    if (on == theme_match_fills_) return false;
    theme_match_fills_ = on;
    return true;
}

QColor ViewDecorations::match_fill(bool current) const {
    if (theme_match_fills_) {
        const ThemeTokens& tokens = ThemeManager::instance().tokens();
        return current ? tokens.matchActive : tokens.match;
    }
    return current ? QColor(255, 200, 30, 220) : QColor(200, 150, 30, 130);
}

void ViewDecorations::toggle_bookmark(uint32_t line) {
    const auto at = std::lower_bound(bookmarks_.begin(), bookmarks_.end(), line);
    if (at != bookmarks_.end() && *at == line) {
        bookmarks_.erase(at);
    } else {
        bookmarks_.insert(at, line);
    }
}

std::optional<uint32_t> ViewDecorations::bookmark_from(uint32_t line, int direction) const {
    if (bookmarks_.empty()) return std::nullopt;
    if (direction >= 1) {
        const auto next = std::upper_bound(bookmarks_.begin(), bookmarks_.end(), line);
        return next == bookmarks_.end() ? bookmarks_.front() : *next;
    }
    const auto not_below = std::lower_bound(bookmarks_.begin(), bookmarks_.end(), line);
    return not_below == bookmarks_.begin() ? bookmarks_.back() : *(not_below - 1);
}

}  // namespace zun_app
