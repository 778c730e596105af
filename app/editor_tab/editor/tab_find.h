// The text editor tab's in-document find: opening and closing the bar,
// keeping the match list current while the text changes and the view
// scrolls, the result label, the highlights, stepping from match to match,
// replacing one match or every match (tab_find_replace.cpp), and the
// find-in-selection range that follows the edits.
//
// Normal documents list every match of the document (or of the captured
// selection), cut at the mode's find-all cap. Large documents never search
// their whole text on the GUI thread: their list covers the lines near the
// view, bounded in bytes as well, and stepping searches growing windows
// away from the caret within a scan budget, for literal needles and regular
// expressions alike.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/buffer/range.h"
#include "editor/document/document.h"
#include "editor/search/search_options.h"

class QTimer;

namespace zun_app {

class EditorWidget;
class FindBar;

class TabFind {
public:
    explicit TabFind(EditorWidget& tab) : tab_(tab) {}

    // The bar, built the first time find is opened (a tab whose find never
    // opens never builds one) and put below the tab's other rows.
    FindBar* built_bar();
    // The bar once built, else null.
    FindBar* bar() const { return bar_; }

    void show_bar();
    void show_replace_bar();
    void hide_bar();
    // Open the bar when it is hidden, else step forward / backward.
    void find_next();
    void find_prev();
    // A new document: the old list names offsets of the old text.
    void rebind(editor::Document* document);
    void schedule_refresh();
    // Rebuilds the match list; `full` makes a large document's literal
    // search cover the whole document instead of the lines near the view.
    void perform_search(bool full);
    void update_status();
    // The listed matches that meet a row on screen, within the text area.
    size_t count_in_view() const;
    void push_highlight();
    // The bytes searched near the view in large documents.
    editor::Range viewport_scan_range() const;
    void navigate_big_literal(int direction, const std::string& needle, const editor::SearchOptions& options);
    // The nearest match from `from` forward (or backward) within the scan
    // budget, found on growing windows.
    std::optional<editor::Range> find_near(const std::string& needle, const editor::SearchOptions& options,
                                           uint64_t from, bool forward) const;
    void update_insel_range();
    void shift_insel_for_change(const editor::Document::Change& change);

    const std::vector<editor::Range>& matches() const { return matches_; }
    std::optional<size_t> current_match() const { return current_match_; }
    bool capped() const { return capped_; }
    bool complete() const { return complete_; }
    const std::optional<editor::Range>& insel_range() const { return insel_range_; }

private:
    // Connects the bar's requests; `bar` is a child of the tab.
    void wire_bar(FindBar* bar);
    void subscribe(editor::Document& document);
    // Runs a pending refresh at once: steps and replaces never work on a
    // list older than the last edit or needle change.
    void flush_refresh();
    void clear_results();
    editor::SearchOptions options() const;
    void handle_find_requested(int direction);
    void handle_replace_requested(const QString& replacement);
    void handle_replace_all(const QString& replacement);

    EditorWidget& tab_;
    FindBar* bar_ = nullptr;
    editor::Document::Subscription subscription_;
    std::vector<editor::Range> matches_;
    std::optional<size_t> current_match_;
    bool capped_ = false;
    bool complete_ = false;
    QTimer* timer_ = nullptr;  // a child of the tab, made at the first refresh
    std::optional<editor::Range> insel_range_;
    bool batch_edit_ = false;  // a Replace All under way: one refresh after it
};

}  // namespace zun_app
