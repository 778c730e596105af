// What the text view paints over the text, handed in from outside and each
// replaced whole: syntax spans (bucketed per line, with the comment and
// string ranges where brackets do not count), breakpoints, change markers,
// diagnostics, search matches and the current one, word occurrences, the
// marked line and the bookmarks. Written only here: the spans' generation
// only grows, the current match is always below the number of matches, the
// marked line is a line or -1, and bookmarks stay sorted and unique.
#pragma once

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/text_view/view/state/span_buckets.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/buffer/range.h"
#include "editor/search/bracket_match.h"

namespace editor {
class PieceTable;
}

namespace zun_app {

// One change marker of the gutter. A kind-2 marker stands on the single row
// of `first`; the others cover `first` to `first` + `count` - 1.
struct DiffMarker {
    static constexpr uint32_t kAdded = 0;
    static constexpr uint32_t kModified = 1;
    static constexpr uint32_t kDeleted = 2;

    uint32_t kind = kAdded;
    uint32_t first = 0;
    uint32_t count = 0;

    bool covers(uint32_t line) const {
        if (kind == kDeleted) return line == first;
        return line >= first && uint64_t{line} < uint64_t{first} + count;
    }

    friend bool operator==(const DiffMarker&, const DiffMarker&) = default;
};

// The line itself when a change marker covers it, else -1: a kind-2 marker
// covers only its first line, the others `first` to `first` + `count` - 1.
int gutter_diff_hit(int line, const std::vector<DiffMarker>& markers);

class ViewDecorations {
public:
    // Buckets the spans over the lines of `table` (null: none are kept) and
    // finds the comment and string ranges among them.
    void set_syntax_spans(std::vector<EditorTokenSpan> spans, const editor::PieceTable* table);
    // The spans of `line`, relative to its start; null when it has none.
    const SpanBucket* spans_of_line(uint32_t line) const;
    const LineSpans& spans() const { return spans_; }
    // Grows with every set_syntax_spans: paint layouts built before are stale.
    uint64_t spans_generation() const { return spans_generation_; }
    // Comment and string spans, sorted and disjoint.
    const std::vector<editor::InertRange>& bracket_inert() const { return bracket_inert_; }
    // The bytes of the bucketed lines; empty without spans.
    const editor::Range& span_window() const { return span_window_; }

    void set_breakpoints(std::vector<uint32_t> lines) { breakpoints_ = std::move(lines); }
    const std::vector<uint32_t>& breakpoints() const { return breakpoints_; }
    void set_diff_markers(std::vector<DiffMarker> markers) { diff_markers_ = std::move(markers); }
    const std::vector<DiffMarker>& diff_markers() const { return diff_markers_; }
    void set_diagnostics(std::vector<EditorDiagnostic> items) { diagnostics_ = std::move(items); }
    const std::vector<EditorDiagnostic>& diagnostics() const { return diagnostics_; }
    // The current match only when it is below the number of matches.
    void set_search_matches(std::vector<editor::Range> matches, std::optional<size_t> current);
    const std::vector<editor::Range>& search_matches() const { return search_matches_; }
    std::optional<size_t> current_match() const { return current_match_; }
    void set_word_occurrences(std::vector<editor::Range> ranges) { word_occurrences_ = std::move(ranges); }
    const std::vector<editor::Range>& word_occurrences() const { return word_occurrences_; }
    // A negative line clears the mark; true when the mark changed.
    bool set_marked_line(int line);
    int marked_line() const { return marked_line_; }
    // Match fills in the theme's colours instead of the fixed ones; true
    // when that changed.
    bool set_theme_match_fills(bool on);
    QColor match_fill(bool current) const;

    // Bookmarks are plain line numbers; edits do not move them.
    void toggle_bookmark(uint32_t line);
    // The next bookmark after `line` for 1 or more, the previous one before
    // it otherwise, wrapping around; nothing without bookmarks.
    std::optional<uint32_t> bookmark_from(uint32_t line, int direction) const;
    void clear_bookmarks() { bookmarks_.clear(); }
    const std::vector<uint32_t>& bookmarks() const { return bookmarks_; }

private:
    void find_bracket_inert(const editor::PieceTable& table);

    LineSpans spans_;
    uint64_t spans_generation_ = 0;
    std::vector<editor::InertRange> bracket_inert_;
    editor::Range span_window_;
    std::vector<uint32_t> breakpoints_;
    std::vector<DiffMarker> diff_markers_;
    std::vector<EditorDiagnostic> diagnostics_;
    std::vector<editor::Range> search_matches_;
    std::optional<size_t> current_match_;
    std::vector<editor::Range> word_occurrences_;
    int marked_line_ = -1;
    bool theme_match_fills_ = false;
    std::vector<uint32_t> bookmarks_;
};

}  // namespace zun_app
