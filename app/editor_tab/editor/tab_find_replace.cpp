// Replacing from the find bar (one match, every match) and the
// find-in-selection range that follows the edits.
#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/editor/tab_find.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/editor_tab/helpers/apply_case_pattern.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/search/search_engine.h"

namespace zun_app {
namespace {

// The ranges in ascending order without any that starts before the end of
// the last one kept: lists built over a range can hold overlapping matches.
std::vector<editor::Range> without_overlaps(const std::vector<editor::Range>& ranges) {
    std::vector<editor::Range> kept;
    kept.reserve(ranges.size());
    for (const editor::Range& r : ranges) {
        if (!kept.empty() && r.start < kept.back().end) continue;
        kept.push_back(r);
    }
    return kept;
}

}  // namespace

void TabFind::handle_replace_requested(const QString& replacement) {
    flush_refresh();
    EditController* controller = tab_.controller_.get();
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!controller || !view || matches_.empty() || !current_match_ || *current_match_ >= matches_.size()) return;
    const editor::Range match = matches_[*current_match_];
    const Caret& primary = view->carets().primary();
    const editor::Range selected{std::min(primary.anchor, primary.head), std::max(primary.anchor, primary.head)};
    if (selected != match) {
        // The first press shows what the next one replaces.
        view->set_primary_range(match.start, match.end);
        controller->on_caret_moved_externally();
        view->scroll_to_primary();
        return;
    }
    QString text = replacement;
    if (bar_ && bar_->preserve_case() && document) {
        const std::string cased = apply_case_pattern(document->table.substr(match.start, match.end - match.start),
                                                     replacement.toStdString());
        text = QString::fromStdString(cased);
    }
    controller->replace_primary(match.start, match.end, text);
}

void TabFind::handle_replace_all(const QString& replacement) {
    flush_refresh();
    EditController* controller = tab_.controller_.get();
    const editor::Document* document = tab_.document_.get();
    if (!controller || matches_.empty()) return;
    if (controller->read_only() || (document && document->read_only())) return;

    // A Normal document replaces every match of its scope, not only the
    // first cap listed; a large one replaces the listed ones and says so.
    std::vector<editor::Range> ranges;
    const bool normal = document && document->mode == editor::DocumentMode::Normal;
    if (normal && bar_ && (capped_ || !complete_)) {
        const std::string pattern = bar_->needle().toStdString();
        const editor::SearchOptions options = this->options();
        if (insel_range_ && !options.regex && insel_range_->end > insel_range_->start) {
            ranges = editor::SearchEngine::find_all_in_range(document->table, pattern, insel_range_->start,
                                                             insel_range_->end, options);
        } else {
            ranges = editor::SearchEngine::find_all(document->table, pattern, options, {});
        }
    } else {
        ranges = matches_;
    }
    ranges = without_overlaps(ranges);
    if (ranges.empty()) return;
    const bool partial = !normal && (!complete_ || capped_);

    batch_edit_ = true;
    if (!bar_ || !document || !bar_->preserve_case()) {
        controller->replace_ranges(ranges, replacement);
    } else {
        const std::string typed = replacement.toStdString();
        std::vector<std::string> texts;
        texts.reserve(ranges.size());
        for (const editor::Range& r : ranges) {
            texts.push_back(apply_case_pattern(document->table.substr(r.start, r.end - r.start), typed));
        }
        controller->replace_ranges_cased(ranges, texts);
    }
    batch_edit_ = false;
    schedule_refresh();
    if (partial) {
        emit tab_.statusMessage(EditorWidget::tr("Replaced %Ln matches near the view; more may remain.", nullptr,
                                                 static_cast<int>(std::min<size_t>(ranges.size(), INT_MAX))));
    }
}

// Find in selection -------------------------------------------------------------------------

void TabFind::update_insel_range() {
    TextView* view = tab_.view_;
    if (!bar_ || !view || !bar_->find_in_selection()) {
        insel_range_.reset();
        return;
    }
    if (insel_range_) return;
    const Caret& primary = view->carets().primary();
    if (primary.anchor != primary.head) {
        insel_range_ = editor::Range{std::min(primary.anchor, primary.head), std::max(primary.anchor, primary.head)};
    }
}

void TabFind::shift_insel_for_change(const editor::Document::Change& change) {
    if (!insel_range_) return;
    if (change.kind == editor::Document::Change::kReset || change.kind == editor::Document::Change::kLineEndings) {
        insel_range_.reset();
        return;
    }
    const uint64_t at = change.offset;
    const uint64_t n = change.text.size();
    if (n == 0) return;
    editor::Range& range = *insel_range_;
    if (change.kind == editor::Document::Change::kErase) {
        const auto shift = [&](uint64_t x) {
            if (x >= at + n) return x - n;
            if (x > at) return at;
            return x;
        };
        range = {shift(range.start), shift(range.end)};
    } else if (change.kind == editor::Document::Change::kInsert) {
        // Text typed exactly at the start lands before the range, at the
        // end inside it.
        if (range.start >= at) range.start += n;
        if (range.end >= at) range.end += n;
    }
    if (range.end <= range.start) insel_range_.reset();
}

}  // namespace zun_app
