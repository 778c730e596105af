// What kind of search a pattern asks for: letter case, the whole-word rule
// (literal searches only) and regular expressions.
#pragma once

namespace editor {

struct SearchOptions {
    bool case_sensitive = false;
    bool whole_word = false;
    bool regex = false;

    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

}  // namespace editor
