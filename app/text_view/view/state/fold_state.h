// The text view's folds: where fold ranges come from (the ranges the syntax
// plug-in supplied, or the indentation), which folds are collapsed, and the
// count of text changes that tells supplied ranges from stale ones.
// Collapsed folds are checked against the ranges of the moment before they
// are shown, moved along with edits and opened around the caret. Written
// only here; the edit count only grows.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/document/document.h"
#include "editor/folding/fold_range.h"
#include "editor/folding/fold_source.h"
#include "editor/folding/fold_view.h"

namespace zun_app {

class FoldState {
public:
    // The indentation width every fold query uses.
    static constexpr int kIndentWidth = 4;

    // The folds of `document` as shown: none when its size mode forbids
    // folding; collapsed folds the current ranges no longer know are
    // dropped first (kept while ranges for the current text are awaited).
    editor::FoldView view_of(const editor::Document& document);
    // The collapsed folds as they stand, without that check.
    editor::FoldView view_as_is(uint32_t line_count) const { return editor::FoldView(collapsed_, line_count); }

    // A text change of `table`: collapsed folds move with the lines,
    // supplied ranges become stale and the edit count grows.
    void on_text_changed(const editor::Document::Change& change, const editor::PieceTable& table);
    // Opens every fold whose body holds `line`; true when one opened.
    bool open_around(uint64_t line);
    // Supplied ranges made for text version `version`; the first supplied
    // ranges replace the indentation's collapsed folds.
    void set_supplied(std::vector<editor::FoldRange> ranges, uint64_t version);
    // Back to the indentation; false when the ranges were the indentation's.
    bool clear_supplied();
    // Collapses `fold` (checked before it is shown).
    void collapse(const editor::FoldRange& fold);
    // Opens the fold headed by `header`; false when none is collapsed there.
    bool open(uint32_t header);
    void open_all() { collapsed_.clear(); }
    // A new document: nothing collapsed, folds from the indentation.
    void reset();

    bool is_collapsed(uint32_t header) const;
    const std::vector<editor::FoldRange>& collapsed() const { return collapsed_; }
    const editor::FoldSource& source() const { return source_; }
    bool stale() const { return stale_; }
    // Text changes so far; tags the syntax requests made for the text.
    uint64_t edit_version() const { return edit_version_; }

private:
    std::vector<editor::FoldRange> collapsed_;
    bool unchecked_ = true;  // collapsed_ not yet checked against source_
    editor::FoldSource source_;
    bool stale_ = false;  // source_ was made for an older text
    uint64_t edit_version_ = 0;
};

}  // namespace zun_app
