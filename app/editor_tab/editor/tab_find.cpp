#include "app/editor_tab/editor/tab_find.h"

#include <QBoxLayout>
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

FindBar* TabFind::built_bar() {
    if (bar_ == nullptr) {
        auto* bar = new FindBar(&tab_);
        bar->hide();
        if (auto* rows = qobject_cast<QBoxLayout*>(tab_.layout())) rows->addWidget(bar);
        wire_bar(bar);
    }
    return bar_;
}

void TabFind::wire_bar(FindBar* bar) {
    bar_ = bar;
    QObject::connect(bar_, &FindBar::needleChanged, &tab_, [this] { schedule_refresh(); });
    QObject::connect(bar_, &FindBar::optionsChanged, &tab_, [this] {
        update_insel_range();
        schedule_refresh();
    });
    QObject::connect(bar_, &FindBar::findRequested, &tab_, [this](int direction) { handle_find_requested(direction); });
    // The current list decides what is replaced, not the bar's arguments.
    QObject::connect(bar_, &FindBar::replaceRequested, &tab_,
                     [this](const QString&, const QString& replacement, bool, bool) {
                         handle_replace_requested(replacement);
                     });
    QObject::connect(bar_, &FindBar::replaceAllRequested, &tab_,
                     [this](const QString&, const QString& replacement, bool, bool) {
                         handle_replace_all(replacement);
                     });
    QObject::connect(bar_, &FindBar::closeRequested, &tab_, [this] { hide_bar(); });
}

void TabFind::show_bar() {
    built_bar();
    editor::Document* document = tab_.document_.get();
    TextView* view = tab_.view_;
    bar_->set_replace_visible(false);
    if (bar_->needle().isEmpty() && document && view) {
        const Caret& primary = view->carets().primary();
        const std::optional<std::string> selected = single_line_selection(
            document->table, std::min(primary.anchor, primary.head), std::max(primary.anchor, primary.head));
        if (selected) bar_->setNeedle(QString::fromUtf8(selected->data(), static_cast<qsizetype>(selected->size())));
    }
    bar_->show();
    if (document && !subscription_.live()) subscribe(*document);
    perform_search(false);
    bar_->focusNeedle();
}

void TabFind::show_replace_bar() {
    show_bar();
    bar_->set_replace_visible(true);
    bar_->focusNeedle();
}

void TabFind::hide_bar() {
    if (!bar_) return;
    bar_->hide();
    subscription_.reset();
    if (timer_) timer_->stop();
    clear_results();
    insel_range_.reset();
    if (TextView* view = tab_.view_) {
        view->set_search_matches({});
        view->setFocus(Qt::OtherFocusReason);
    }
}

void TabFind::find_next() {
    if (!bar_ || bar_->isHidden()) {
        show_bar();
        return;
    }
    handle_find_requested(1);
}

void TabFind::find_prev() {
    if (!bar_ || bar_->isHidden()) {
        show_bar();
        return;
    }
    handle_find_requested(-1);
}

// Keeping current --------------------------------------------------------------------

void TabFind::subscribe(editor::Document& document) {
    subscription_ = document.add_listener([this](const editor::Document::Change& change) {
        if (change.kind == editor::Document::Change::kLineIndex || change.kind == editor::Document::Change::kEncoding) {
            return;
        }
        shift_insel_for_change(change);
        if (!batch_edit_) schedule_refresh();
    });
}

void TabFind::rebind(editor::Document* document) {
    subscription_.reset();
    insel_range_.reset();
    complete_ = false;
    // The old list names offsets of the old text.
    matches_.clear();
    current_match_.reset();
    if (TextView* view = tab_.view_) view->set_search_matches({});
    if (bar_ && document && !bar_->isHidden()) {
        subscribe(*document);
        schedule_refresh();
    }
}

void TabFind::schedule_refresh() {
    if (!timer_) {
        timer_ = new QTimer(&tab_);
        timer_->setSingleShot(true);
        timer_->setInterval(EditorWidget::kSearchRefreshMs);
        QObject::connect(timer_, &QTimer::timeout, &tab_, [this] { perform_search(false); });
    }
    timer_->start();
}

void TabFind::flush_refresh() {
    if (!timer_ || !timer_->isActive()) return;
    timer_->stop();
    perform_search(false);
}

editor::SearchOptions TabFind::options() const {
    if (!bar_) return {};
    return {bar_->case_sensitive(), bar_->whole_word(), bar_->use_regex()};
}

void TabFind::clear_results() {
    matches_.clear();
    current_match_.reset();
    capped_ = false;
    complete_ = false;
}

// Searching ---------------------------------------------------------------------------

void TabFind::perform_search(bool full) {
    // Normal documents always search their whole scope, large ones never.
    Q_UNUSED(full);
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!bar_ || !view || !document || bar_->isHidden()) return;
    if (timer_) timer_->stop();
    const std::string needle = bar_->needle().toStdString();
    const editor::SearchOptions options = this->options();
    if (needle.empty()) {
        clear_results();
        view->set_search_matches({});
        update_status();
        return;
    }
    if (options.regex) {
        if (const std::optional<std::string> error = editor::SearchEngine::regex_error(needle, options)) {
            clear_results();
            view->set_search_matches({});
            bar_->setErrorStatus(QString::fromStdString(*error));
            return;
        }
    }

    const editor::PieceTable& table = document->table;
    const uint64_t cap = document->limits.find_all_cap;
    const bool large = is_large(*document);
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
        complete_ = scope == *insel_range_;
    } else if (large) {
        const editor::Range near = viewport_scan_range();
        matches_ = matches_in(table, needle, near.start, near.end, options, cap, outcome);
        complete_ = false;
    } else {
        matches_ = editor::SearchEngine::find_all(table, needle, options, {}, cap, outcome);
        complete_ = true;
    }
    // A count is shown as complete only when the search looked at everything.
    capped_ = !outcome.complete();

    current_match_.reset();
    if (!matches_.empty()) {
        const uint64_t head = view->carets().primary().head;
        const auto at = std::partition_point(matches_.begin(), matches_.end(),
                                             [head](const editor::Range& r) { return r.end < head; });
        current_match_ = at == matches_.end() ? matches_.size() - 1 : static_cast<size_t>(at - matches_.begin());
    }
    push_highlight();
    update_status();
}

editor::Range TabFind::viewport_scan_range() const {
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!view || !document) return {};
    const editor::PieceTable& table = document->table;
    const uint64_t size = table.size();
    const uint32_t lines = table.line_count();
    if (lines == 0 || size == 0) return {};
    const VisibleRun run = view->visible_anchor();
    const uint64_t anchor = run.first_line;
    constexpr uint32_t kMarginLines = EditorWidget::kViewMarginLines;
    const uint32_t first = anchor < kMarginLines ? 0 : static_cast<uint32_t>(anchor - kMarginLines);
    const uint32_t last =
        static_cast<uint32_t>(std::min<uint64_t>(anchor + run.rows + kMarginLines, uint64_t{lines} - 1));
    uint64_t start = table.offset_of_line(first);
    uint64_t end = last + uint64_t{1} >= lines ? size : table.offset_of_line(last + 1);

    // A line may be gigabytes long: no more than the byte margin before the
    // first visible byte and after the last.
    const QWidget* port = view->viewport();
    const uint64_t first_visible = view->position_at(QPoint(view->gutter_width(), 0));
    const uint64_t last_visible =
        std::max(first_visible, view->position_at(QPoint(port->width() - 1, std::max(0, port->height() - 1))));
    start = std::max(start, first_visible - std::min(first_visible, EditorWidget::kViewMarginBytes));
    end = std::min(end, last_visible + std::min(size - std::min(size, last_visible), EditorWidget::kViewMarginBytes));
    if (end < start) end = start;
    return {std::min(start, size), std::min(end, size)};
}

// The label and the highlights ----------------------------------------------------------

size_t TabFind::count_in_view() const {
    TextView* view = tab_.view_;
    if (!view || matches_.empty()) return 0;
    // Row by row, the bytes between the text area's left and right edges:
    // a match in the lines scanned around the view, or beyond the edge of
    // a long row, is not on screen.
    const QWidget* port = view->viewport();
    const int row_height = std::max(1, view->row_height());
    const int left = view->gutter_width();
    const int right = std::max(left, port->width() - 1);
    std::vector<editor::Range> rows;
    for (int y = 0; y < port->height(); y += row_height) {
        const uint64_t from = view->position_at(QPoint(left, y));
        const uint64_t to = view->position_at(QPoint(right, y));
        if (!rows.empty() && rows.back().start == from && rows.back().end == to) break;  // past the last row
        rows.push_back({from, std::max(from, to)});
    }
    size_t count = 0;
    for (const editor::Range& match : matches_) {
        const bool shown = std::any_of(rows.begin(), rows.end(), [&](const editor::Range& row) {
            return match.start <= row.end && match.end > row.start;
        });
        if (shown) ++count;
    }
    return count;
}

void TabFind::update_status() {
    if (!bar_) return;
    const size_t count = matches_.size();
    QString text;
    if (bar_->needle().isEmpty()) {
        text.clear();
    } else if (complete_) {
        if (count == 0) {
            text = EditorWidget::tr("No results");
        } else if (!current_match_) {
            const int shown = static_cast<int>(std::min<size_t>(count, INT_MAX));
            text = capped_ ? EditorWidget::tr("%Ln+ matches", nullptr, shown)
                           : EditorWidget::tr("%Ln matches", nullptr, shown);
        } else {
            text = EditorWidget::tr("%1 of %2").arg(QLocale().toString(static_cast<qulonglong>(*current_match_ + 1)),
                                      count_text(count, capped_));
        }
    } else {
        const size_t shown = count_in_view();
        text = shown == 0 ? EditorWidget::tr("No matches in view")
                          : EditorWidget::tr("%1 in view").arg(count_text(shown, capped_ && shown == count));
    }
    bar_->setStatus(text);
}

void TabFind::push_highlight() {
    TextView* view = tab_.view_;
    if (!view) return;
    if (bar_ && bar_->highlight_matches()) {
        view->set_search_matches(matches_, current_match_);
    } else if (current_match_ && *current_match_ < matches_.size()) {
        view->set_search_matches({matches_[*current_match_]}, 0);
    } else {
        view->set_search_matches({});
    }
}

// Stepping ------------------------------------------------------------------------------

void TabFind::handle_find_requested(int direction) {
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!bar_ || !view || !document) return;
    flush_refresh();
    const std::string needle = bar_->needle().toStdString();
    if (needle.empty()) {
        update_status();
        return;
    }
    const editor::SearchOptions options = this->options();
    if (is_large(*document)) {
        if (options.regex && editor::SearchEngine::regex_error(needle, options)) return;
        navigate_big_literal(direction, needle, options);
        return;
    }
    if (!complete_) perform_search(true);
    if (matches_.empty()) {
        update_status();
        return;
    }
    const uint64_t head = view->carets().primary().head;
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
        if (!bar_->wrap_around()) {
            update_status();
            return;
        }
        target = direction >= 0 ? 0 : matches_.size() - 1;
    }
    const editor::Range match = matches_[*target];
    view->set_primary_range(match.start, match.end);
    if (tab_.controller_) tab_.controller_->on_caret_moved_externally();
    current_match_ = target;
    push_highlight();
    view->scroll_to_primary();
    update_status();
}

void TabFind::navigate_big_literal(int direction, const std::string& needle,
                                        const editor::SearchOptions& options) {
    TextView* view = tab_.view_;
    const editor::Document* document = tab_.document_.get();
    if (!view || !document) return;
    const Caret& primary = view->carets().primary();
    const uint64_t from = std::min(primary.anchor, primary.head);
    const uint64_t to = std::max(primary.anchor, primary.head);
    const bool wrap = bar_ && bar_->wrap_around();
    std::optional<editor::Range> found;
    if (direction >= 0) {
        found = find_near(needle, options, to, true);
        if (!found && wrap) found = find_near(needle, options, 0, true);
    } else {
        found = find_near(needle, options, from, false);
        if (!found && wrap) found = find_near(needle, options, document->table.size(), false);
    }
    if (!found) {
        if (bar_) bar_->setStatus(EditorWidget::tr("No nearby match"));
        return;
    }
    view->set_primary_range(found->start, found->end);
    if (tab_.controller_) tab_.controller_->on_caret_moved_externally();
    view->scroll_to_primary();
    schedule_refresh();
}

std::optional<editor::Range> TabFind::find_near(const std::string& needle, const editor::SearchOptions& options,
                                                     uint64_t from, bool forward) const {
    const editor::Document* document = tab_.document_.get();
    if (!document || needle.empty()) return std::nullopt;
    const editor::PieceTable& table = document->table;
    const uint64_t size = table.size();
    uint64_t window = EditorWidget::kFirstWindowBytes;
    uint64_t scanned = 0;
    editor::SearchOutcome outcome;
    if (forward) {
        while (from < size && scanned < EditorWidget::kScanBudgetBytes) {
            const uint64_t end = std::min(size, from + std::min(window, EditorWidget::kScanBudgetBytes - scanned));
            const std::vector<editor::Range> hits = matches_in(table, needle, from, end, options, 1, outcome);
            if (!hits.empty()) return hits.front();
            scanned += end - from;
            window = std::min(window * 2, EditorWidget::kLargestWindowBytes);
            from = end;
        }
        return std::nullopt;
    }
    from = std::min(from, size);
    while (from > 0 && scanned < EditorWidget::kScanBudgetBytes) {
        const uint64_t length = std::min(window, EditorWidget::kScanBudgetBytes - scanned);
        uint64_t start = from < length ? 0 : from - length;
        if (options.regex) start = regex_window_start(table, start);
        const std::vector<editor::Range> hits =
            matches_in(table, needle, start, from, options, editor::kNoMatchLimit, outcome);
        if (!hits.empty()) return hits.back();
        scanned += from - start;
        window = std::min(window * 2, EditorWidget::kLargestWindowBytes);
        from = start;
    }
    return std::nullopt;
}

}  // namespace zun_app
