// The carets of one text view: kept sorted, with overlapping or touching
// selections merged, moved by lines and words, grown to whole lines, and
// stepped along the semantic-selection chains that the syntax plug-in gives.
// GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/text_view/editing/caret.h"

namespace editor {
class Document;
}

namespace zun_app {

class CaretSet {
public:
    // The byte ranges enclosing one caret's seed point, innermost first.
    struct SelectionChain {
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        uint64_t seed_anchor = 0;
        uint64_t seed_head = 0;
        int step = -1;  // index of the selected range; -1 while the seed shows
    };

    CaretSet() = default;

    // Never empty; the first caret is the primary one.
    std::vector<Caret> items{Caret::at(0)};
    int tab_width = 4;
    // Empty, or one chain per caret, index for index.
    std::vector<SelectionChain> chains;

    const Caret& primary() const { return items.front(); }
    Caret& primary() { return items.front(); }

    // Sorts by head and merges carets whose selections overlap or touch
    // (an empty caret at a selection's edge or inside it joins it; equal
    // carets become one), so that edits at every caret never meet. Never
    // leaves the set empty.
    void normalize_and_dedup();
    // Every offset clamped to `size`, then normalised.
    void clamp_to(uint64_t size);
    // The primary caret becomes a fresh caret spanning anchor to head; the
    // other carets with that head go; nothing is re-sorted.
    void set_primary_range(uint64_t anchor, uint64_t head);
    // The primary caret alone, its selection kept, its hints reset.
    void collapse_to_primary();
    // One fresh caret at `offset`; the chains stay.
    void reset_to(uint64_t offset);
    // Calls `f` on every caret, last in the text first, then normalises.
    void apply_per_caret(const std::function<void(Caret&)>& f);

    // Line-wise up (delta < 0) or down for every caret, on the column the
    // caret had when the vertical run began.
    void move_vertical(bool extend, const editor::Document& document, int delta);
    // To the start of the word before / the end of the word after every
    // caret, crossing to the neighbouring line at a line's edge.
    void move_word_prev(bool extend, const editor::Document& document);
    void move_word_next(bool extend, const editor::Document& document);

    // The bytes of `line` without its trailing "\n" (a "\r" stays).
    static std::string line_text(const editor::Document& document, uint32_t line);

    // The primary caret alone, grown to whole lines; repeating adds a line.
    void expand_selection_to_line(const editor::Document& document);
    // One step out / in along the chains; true when some caret moved. Chains
    // that no longer match the carets are cleared and give false.
    bool expand_selection_semantic();
    bool shrink_selection_semantic();
    // Takes `chains` when it has one chain per caret, else clears them.
    void set_selection_chains(std::vector<SelectionChain> new_chains);

private:
    bool chains_match() const;
    // chains_match, clearing the chains when they do not.
    bool chains_usable();
};

}  // namespace zun_app
