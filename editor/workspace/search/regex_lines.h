// Regular-expression find in files without running the expression on every
// line: RE2's prefilter names the literals ("atoms") any match must hold, and
// only the lines holding an accepted set of them are searched, line by line
// as TextQuery does. The matches are exactly those of the full line-by-line
// search; `^`, `$` and line breaks keep their per-line meaning.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer/range.h"
#include "editor/search/literal_matcher.h"
#include "editor/search/search_outcome.h"

namespace re2 {
class FilteredRE2;
}

namespace editor {

class TextQuery;

class RegexLines {
public:
    // For a regular-expression query; usable() is false when the prefilter
    // cannot narrow it (a literal query, an expression that can match
    // without any atom, an atom outside ASCII).
    explicit RegexLines(const TextQuery& query);
    ~RegexLines();
    RegexLines(const RegexLines&) = delete;
    RegexLines& operator=(const RegexLines&) = delete;

    bool usable() const { return filter_ != nullptr; }
    // False only when `raw` (file bytes before decoding, not UTF-16) holds
    // no atom, so no line of its text can match.
    bool may_match_raw(std::string_view raw) const;
    // What query.find_all_from(text, start, max_matches, outcome) answers.
    std::vector<Range> find_all_from(std::string_view text, uint64_t start, uint64_t max_matches,
                                     SearchOutcome& outcome) const;

private:
    const TextQuery& query_;
    std::unique_ptr<re2::FilteredRE2> filter_;
    std::vector<std::string> atoms_;        // lower case, as the prefilter gives them
    std::vector<LiteralMatcher> matchers_;  // ASCII case folded, over atoms_
    bool single_ = false;                   // one atom, which every match holds
    bool folds_case_ = false;               // the expression may fold case somewhere
};

// The matches of `query` in text[start...), through `lines` when it can narrow them.
std::vector<Range> find_matches(const TextQuery& query, const RegexLines* lines, std::string_view text,
                                uint64_t start, uint64_t max_matches, SearchOutcome& outcome);

}  // namespace editor
