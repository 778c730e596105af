// The editor tab's in-document find: opening and closing the bar, keeping
// the match list current while the text changes and the view scrolls, the
// result label, the highlights and stepping from match to match.
//
// Normal documents list every match of the document (or of the captured
// selection), cut at the mode's find-all cap. Large documents never search
// their whole text on the GUI thread: their list covers the lines near the
// view, bounded in bytes as well, and stepping searches growing windows
// away from the caret within a scan budget, for literal needles and regular
// expressions alike.
#include <QLocale>
#include <QTimer>

#include <algorithm>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/find/find_bar.h"
#include "app/text_view/editing/caret_set.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/search/search_engine.h"

namespace zun_app {
namespace {

bool is_large(const editor::Document& document) { return document.mode != editor::DocumentMode::Normal; }

// The longest selection that becomes the needle when the bar opens: what
// the needle field can hold.
constexpr uint64_t kLongestSelectionNeedle = 32767;

// The selection's bytes when they fit the needle field and hold no line feed.
std::optional<std::string> single_line_selection(const editor::PieceTable& table, uint64_t from, uint64_t to) {
    if (to <= from || to - from > kLongestSelectionNeedle) return std::nullopt;
    std::string bytes = table.substr(from, to - from);
    if (bytes.find('\n') != std::string::npos) return std::nullopt;
    return bytes;
}

QString count_text(size_t count, bool capped) {
    QString text = QLocale().toString(static_cast<qulonglong>(count));
    if (capped) text += QLatin1Char('+');
    return text;
}

// Literal or regular-expression matches that start in [from, to).
std::vector<editor::Range> matches_in(const editor::PieceTable& table, const std::string& needle, uint64_t from,
                                      uint64_t to, const editor::SearchOptions& options, uint64_t max_matches,
                                      editor::SearchOutcome& outcome) {
    if (options.regex) {
        return editor::SearchEngine::find_all_regex_in_range(table, needle, from, to, options, max_matches, outcome);
    }
    return editor::SearchEngine::find_all_in_range(table, needle, from, to, options, max_matches, outcome);
}

// Where a backward regular-expression window that would start at `at`
// starts instead: at the start of its line, so that its matches are the
// ones a scan of whole lines finds, unless the line starts more than the
// range reach before it.
uint64_t regex_window_start(const editor::PieceTable& table, uint64_t at) {
    if (at == 0) return 0;
    const uint64_t reach = std::min(at, editor::SearchEngine::kRangeLineReach);
    const std::string before = table.substr(at - reach, reach);
    const size_t feed = before.rfind('\n');
    if (feed != std::string::npos) return at - reach + feed + 1;
    return at == reach ? 0 : at;
}

}  // namespace

// Opening and closing -----------------------------------------------------------------

void EditorWidget::show_find() { show_find_bar(); }
void EditorWidget::show_replace() { show_replace_bar(); }

void EditorWidget::show_find_bar() {
    if (!find_bar_) return;
    find_bar_->set_replace_visible(false);
    if (find_bar_->needle().isEmpty() && document_ && view_) {
        const Caret& primary = view_->carets.primary();
        const std::optional<std::string> selected = single_line_selection(
            document_->table, std::min(primary.anchor, primary.head), std::max(primary.anchor, primary.head));
        if (selected) find_bar_->setNeedle(QString::fromUtf8(selected->data(), static_cast<qsizetype>(selected->size())));
    }
    find_bar_->show();
    if (document_ && !find_subscription_.live()) subscribe_find_listener(*document_);
    perform_search(false);
    find_bar_->focusNeedle();
}

void EditorWidget::show_replace_bar() {
    show_find_bar();
    if (!find_bar_) return;
    find_bar_->set_replace_visible(true);
    find_bar_->focusNeedle();
}

void EditorWidget::hide_find_bar() {
    if (!find_bar_) return;
    find_bar_->hide();
    find_subscription_.reset();
    if (search_timer_) search_timer_->stop();
    clear_search_results();
    insel_range_.reset();
    if (view_) {
        view_->set_search_matches({});
        view_->setFocus(Qt::OtherFocusReason);
    }
}

void EditorWidget::find_next() {
    if (find_bar_ && find_bar_->isHidden()) {
        show_find_bar();
        return;
    }
    handle_find_requested(1);
}

void EditorWidget::find_prev() {
    if (find_bar_ && find_bar_->isHidden()) {
        show_find_bar();
        return;
    }
    handle_find_requested(-1);
}

// Keeping current --------------------------------------------------------------------

void EditorWidget::subscribe_find_listener(editor::Document& document) {
    find_subscription_ = document.add_listener([this](const editor::Document::Change& change) {
        if (change.kind == editor::Document::Change::kLineIndex || change.kind == editor::Document::Change::kEncoding) {
            return;
        }
        shift_insel_for_change(change);
        if (!find_batch_edit_) schedule_search_refresh();
    });
}

void EditorWidget::rebind_find_listener(editor::Document* document) {
    find_subscription_.reset();
    insel_range_.reset();
    search_complete_ = false;
    // The old list names offsets of the old text.
    matches_.clear();
    current_match_.reset();
    if (view_) view_->set_search_matches({});
    if (find_bar_ && document && !find_bar_->isHidden()) {
        subscribe_find_listener(*document);
        schedule_search_refresh();
    }
}

void EditorWidget::schedule_search_refresh() {
    if (!search_timer_) {
        search_timer_ = new QTimer(this);
        search_timer_->setSingleShot(true);
        search_timer_->setInterval(kSearchRefreshMs);
        connect(search_timer_, &QTimer::timeout, this, [this] { perform_search(false); });
    }
    search_timer_->start();
}

void EditorWidget::flush_search_refresh() {
    if (!search_timer_ || !search_timer_->isActive()) return;
    search_timer_->stop();
    perform_search(false);
}

editor::SearchOptions EditorWidget::find_options() const {
    if (!find_bar_) return {};
    return {find_bar_->case_sensitive(), find_bar_->whole_word(), find_bar_->use_regex()};
}

void EditorWidget::clear_search_results() {
    matches_.clear();
    current_match_.reset();
    search_capped_ = false;
    search_complete_ = false;
}

// Searching ---------------------------------------------------------------------------

void EditorWidget::perform_search(bool full) {
    // Normal documents always search their whole scope, large ones never.
    Q_UNUSED(full);
    if (!find_bar_ || !view_ || !document_ || find_bar_->isHidden()) return;
    if (search_timer_) search_timer_->stop();
    const std::string needle = find_bar_->needle().toStdString();
    const editor::SearchOptions options = find_options();
    if (needle.empty()) {
        clear_search_results();
        view_->set_search_matches({});
        update_find_status();
        return;
    }
    if (options.regex) {
        if (const std::optional<std::string> error = editor::SearchEngine::regex_error(needle, options)) {
            clear_search_results();
            view_->set_search_matches({});
            find_bar_->setErrorStatus(QString::fromStdString(*error));
            return;
        }
    }

    const editor::PieceTable& table = document_->table;
    const uint64_t cap = document_->limits.find_all_cap;
    const bool large = is_large(*document_);
    editor::SearchOutcome outcome;
    if (insel_range_ && !options.regex && insel_range_->end > insel_range_->start) {
        editor::Range scope = *insel_range_;
        if (large) {
            const editor::Range near = viewport_scan_range();
            scope = {std::max(scope.start, near.start), std::min(scope.end, near.end)};
        }
        matches_ = scope.end > scope.start
                       ? editor::SearchEngine::find_all_in_range(table, needle, scope.start, scope.end, options, cap,
                                                                 outcome)
                       : std::vector<editor::Range>{};
        search_complete_ = scope == *insel_range_;
    } else if (large) {
        const editor::Range near = viewport_scan_range();
        matches_ = matches_in(table, needle, near.start, near.end, options, cap, outcome);
        search_complete_ = false;
    } else {
        matches_ = editor::SearchEngine::find_all(table, needle, options, {}, cap, outcome);
        search_complete_ = true;
    }
    // A count is shown as complete only when the search looked at everything.
    search_capped_ = !outcome.complete();

    current_match_.reset();
    if (!matches_.empty()) {
        const uint64_t head = view_->carets.primary().head;
        const auto at = std::partition_point(matches_.begin(), matches_.end(),
                                             [head](const editor::Range& r) { return r.end < head; });
        current_match_ = at == matches_.end() ? matches_.size() - 1 : static_cast<size_t>(at - matches_.begin());
    }
    push_search_highlight();
    update_find_status();
}

editor::Range EditorWidget::viewport_scan_range() const {
    if (!view_ || !document_) return {};
    const editor::PieceTable& table = document_->table;
    const uint64_t size = table.size();
    const uint32_t lines = table.line_count();
    if (lines == 0 || size == 0) return {};
    const VisibleRun run = view_->visible_anchor();
    const uint64_t anchor = run.first_line;
    const uint32_t first = anchor < kViewMarginLines ? 0 : static_cast<uint32_t>(anchor - kViewMarginLines);
    const uint32_t last =
        static_cast<uint32_t>(std::min<uint64_t>(anchor + run.rows + kViewMarginLines, uint64_t{lines} - 1));
    uint64_t start = table.offset_of_line(first);
    uint64_t end = last + uint64_t{1} >= lines ? size : table.offset_of_line(last + 1);

    // A line may be gigabytes long: no more than the byte margin before the
    // first visible byte and after the last.
    const QWidget* port = view_->viewport();
    const uint64_t first_visible = view_->position_at(QPoint(view_->gutter_width, 0));
    const uint64_t last_visible =
        std::max(first_visible, view_->position_at(QPoint(port->width() - 1, std::max(0, port->height() - 1))));
    start = std::max(start, first_visible - std::min(first_visible, kViewMarginBytes));
    end = std::min(end, last_visible + std::min(size - std::min(size, last_visible), kViewMarginBytes));
    if (end < start) end = start;
    return {std::min(start, size), std::min(end, size)};
}

// The label and the highlights ----------------------------------------------------------

void EditorWidget::update_find_status() {
    if (!find_bar_) return;
    const size_t count = matches_.size();
    QString text;
    if (find_bar_->needle().isEmpty()) {
        text.clear();
    } else if (search_complete_) {
        if (count == 0) {
            text = tr("No results");
        } else if (!current_match_) {
            text = search_capped_ ? tr("%Ln+ matches", nullptr, static_cast<int>(std::min<size_t>(count, INT_MAX)))
                                  : tr("%Ln matches", nullptr, static_cast<int>(std::min<size_t>(count, INT_MAX)));
        } else {
            text = tr("%1 of %2").arg(QLocale().toString(static_cast<qulonglong>(*current_match_ + 1)),
                                      count_text(count, search_capped_));
        }
    } else {
        text = count == 0 ? tr("No matches in view") : tr("%1 in view").arg(count_text(count, search_capped_));
    }
    find_bar_->setStatus(text);
}

void EditorWidget::push_search_highlight() {
    if (!view_) return;
    if (find_bar_ && find_bar_->highlight_matches()) {
        view_->set_search_matches(matches_, current_match_);
    } else if (current_match_ && *current_match_ < matches_.size()) {
        view_->set_search_matches({matches_[*current_match_]}, 0);
    } else {
        view_->set_search_matches({});
    }
}

// Stepping ------------------------------------------------------------------------------

void EditorWidget::handle_find_requested(int direction) {
    if (!find_bar_ || !view_ || !document_) return;
    flush_search_refresh();
    const std::string needle = find_bar_->needle().toStdString();
    if (needle.empty()) {
        update_find_status();
        return;
    }
    const editor::SearchOptions options = find_options();
    if (is_large(*document_)) {
        if (options.regex && editor::SearchEngine::regex_error(needle, options)) return;
        navigate_big_literal(direction, needle, options);
        return;
    }
    if (!search_complete_) perform_search(true);
    if (matches_.empty()) {
        update_find_status();
        return;
    }
    const uint64_t head = view_->carets.primary().head;
    std::optional<size_t> target;
    if (direction >= 0) {
        const auto at = std::partition_point(matches_.begin(), matches_.end(),
                                             [head](const editor::Range& r) { return r.start <= head; });
        if (at != matches_.end()) target = static_cast<size_t>(at - matches_.begin());
    } else {
        const auto at = std::partition_point(matches_.begin(), matches_.end(),
                                             [head](const editor::Range& r) { return r.end < head; });
        if (at != matches_.begin()) target = static_cast<size_t>(at - matches_.begin()) - 1;
    }
    if (!target) {
        if (!find_bar_->wrap_around()) {
            update_find_status();
            return;
        }
        target = direction >= 0 ? 0 : matches_.size() - 1;
    }
    const editor::Range match = matches_[*target];
    view_->carets.set_primary_range(match.start, match.end);
    if (controller_) controller_->on_caret_moved_externally();
    current_match_ = target;
    push_search_highlight();
    view_->scroll_to_primary();
    update_find_status();
}

void EditorWidget::navigate_big_literal(int direction, const std::string& needle,
                                        const editor::SearchOptions& options) {
    if (!view_ || !document_) return;
    const Caret& primary = view_->carets.primary();
    const uint64_t from = std::min(primary.anchor, primary.head);
    const uint64_t to = std::max(primary.anchor, primary.head);
    const bool wrap = find_bar_ && find_bar_->wrap_around();
    std::optional<editor::Range> found;
    if (direction >= 0) {
        found = find_near(needle, options, to, true);
        if (!found && wrap) found = find_near(needle, options, 0, true);
    } else {
        found = find_near(needle, options, from, false);
        if (!found && wrap) found = find_near(needle, options, document_->table.size(), false);
    }
    if (!found) {
        if (find_bar_) find_bar_->setStatus(tr("No nearby match"));
        return;
    }
    view_->carets.set_primary_range(found->start, found->end);
    if (controller_) controller_->on_caret_moved_externally();
    view_->scroll_to_primary();
    schedule_search_refresh();
}

std::optional<editor::Range> EditorWidget::find_near(const std::string& needle, const editor::SearchOptions& options,
                                                     uint64_t from, bool forward) const {
    if (!document_ || needle.empty()) return std::nullopt;
    const editor::PieceTable& table = document_->table;
    const uint64_t size = table.size();
    uint64_t window = kFirstWindowBytes;
    uint64_t scanned = 0;
    editor::SearchOutcome outcome;
    if (forward) {
        while (from < size && scanned < kScanBudgetBytes) {
            const uint64_t end = std::min(size, from + std::min(window, kScanBudgetBytes - scanned));
            const std::vector<editor::Range> hits = matches_in(table, needle, from, end, options, 1, outcome);
            if (!hits.empty()) return hits.front();
            scanned += end - from;
            window = std::min(window * 2, kLargestWindowBytes);
            from = end;
        }
        return std::nullopt;
    }
    from = std::min(from, size);
    while (from > 0 && scanned < kScanBudgetBytes) {
        const uint64_t length = std::min(window, kScanBudgetBytes - scanned);
        uint64_t start = from < length ? 0 : from - length;
        if (options.regex) start = regex_window_start(table, start);
        const std::vector<editor::Range> hits =
            matches_in(table, needle, start, from, options, editor::kNoMatchLimit, outcome);
        if (!hits.empty()) return hits.back();
        scanned += from - start;
        window = std::min(window * 2, kLargestWindowBytes);
        from = start;
    }
    return std::nullopt;
}

}  // namespace zun_app
