// Searches a document's piece table in place, chunk by chunk, so that it
// works on memory-mapped files of gigabytes without copying the document.
// Literal patterns (case folding, whole words) and RE2 regular expressions,
// matched line by line. Every operation is static; the table must not change
// during a call (it may run on any thread that way).
//
// The forms with a SearchOutcome add what the short forms cannot tell: a cap
// on the matches (MatchLimit means at least one more exists), a cancel or
// budget that stopped the search, a read fault of the mapped file, and lines
// too long to search whole. Their cancel callback is asked as the short
// forms ask it (before each literal match search, before each line of a
// regular expression) and also between 16 MiB stretches of text and between
// the windows of a long line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer/range.h"
#include "editor/search/search_options.h"
#include "editor/search/search_outcome.h"

namespace editor {

class PieceTable;

class SearchEngine {
public:
    using Cancel = std::function<bool()>;

    // For a regular-expression search whose pattern does not compile, RE2's
    // error text for the pattern as typed; otherwise nothing.
    static std::optional<std::string> regex_error(std::string_view pattern, const SearchOptions& options);

    // The first match that starts at or after `start`.
    static std::optional<Range> find_next(const PieceTable& table, std::string_view pattern, uint64_t start,
                                          const SearchOptions& options);
    static std::optional<Range> find_next(const PieceTable& table, std::string_view pattern, uint64_t start,
                                          const SearchOptions& options, const Cancel& cancel,
                                          SearchOutcome& outcome);

    // Every match in document order, none overlapping. `cancel` (may be
    // empty) is asked before each literal match search and before each line
    // of a regular expression; true returns the matches found so far.
    static std::vector<Range> find_all(const PieceTable& table, std::string_view pattern,
                                       const SearchOptions& options, const Cancel& cancel);
    // The same, collecting at most `max_matches`.
    static std::vector<Range> find_all(const PieceTable& table, std::string_view pattern,
                                       const SearchOptions& options, const Cancel& cancel, uint64_t max_matches,
                                       SearchOutcome& outcome);

    // Every literal match (the regex option is not consulted), overlapping
    // ones included, that starts in [from, to); the last may end after `to`.
    static std::vector<Range> find_all_in_range(const PieceTable& table, std::string_view pattern, uint64_t from,
                                                uint64_t to, const SearchOptions& options);
    static std::vector<Range> find_all_in_range(const PieceTable& table, std::string_view pattern, uint64_t from,
                                                uint64_t to, const SearchOptions& options, uint64_t max_matches,
                                                SearchOutcome& outcome);

    // Every regular-expression match that starts in [from, to), at most
    // `max_matches`, matched line by line as find_all matches them. The scan
    // starts at `from` (the byte before it is context for `^` and `\b`) and
    // reads the line that holds `to - 1` up to its end, but never more than
    // kRangeLineReach bytes past `to`; a line cut there marks the outcome
    // windowed (a match running past the cut is not found). The bytes read
    // are copied, so callers keep the span small. A pattern that does not
    // compile gives nothing.
    static std::vector<Range> find_all_regex_in_range(const PieceTable& table, std::string_view pattern,
                                                      uint64_t from, uint64_t to, const SearchOptions& options,
                                                      uint64_t max_matches, SearchOutcome& outcome);

    static constexpr uint64_t kRangeLineReach = uint64_t{1} << 20;
};

}  // namespace editor
