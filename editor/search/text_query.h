// A search query compiled once and applied to many in-memory texts (whole
// files or single lines): literal (with optional case folding and the
// whole-word rule) or a regular expression. A constructed query never changes
// and may be used by several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer/range.h"
#include "editor/search/search_options.h"
#include "editor/search/search_outcome.h"

namespace editor {

class TextQuery {
public:
    TextQuery(std::string_view pattern, SearchOptions options);
    ~TextQuery();
    TextQuery(TextQuery&&) noexcept;
    TextQuery& operator=(TextQuery&&) noexcept;
    TextQuery(const TextQuery&) = delete;
    TextQuery& operator=(const TextQuery&) = delete;

    // False for an empty pattern or a regular expression that did not compile.
    bool is_valid() const;
    // Literal: the line breaks the pattern spans once CR LF and lone CR count
    // as one each. 0 for a regular expression.
    uint64_t max_newlines() const;
    // Literal: the pattern's length in bytes, which every match has. 0 for a
    // regular expression.
    uint64_t match_bytes() const;

    std::vector<Range> find_all(std::string_view text) const;
    // Every match that starts at or after `start`, in text order, none
    // overlapping. Regular expressions are matched line by line (a line keeps
    // its LF), so no match spans two lines.
    std::vector<Range> find_all_from(std::string_view text, uint64_t start) const;
    // The same, stopping once `max_matches` matches are collected; `outcome`
    // says whether more exist (MatchLimit) and whether a line was too long to
    // search whole (windowed).
    std::vector<Range> find_all_from(std::string_view text, uint64_t start, uint64_t max_matches,
                                     SearchOutcome& outcome) const;

    // False only when `raw` (file bytes before any decoding) certainly holds
    // no match: literal queries of ASCII bytes other than CR and LF look for
    // their bytes (ASCII case folded when case is ignored); every other query
    // answers true. The whole-word rule is not applied.
    bool can_match_raw(std::string_view raw) const;

    const std::string& pattern() const;
    SearchOptions options() const;

private:
    struct Impl;
    std::unique_ptr<const Impl> impl_;
};

}  // namespace editor
