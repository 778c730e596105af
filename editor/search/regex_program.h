// Regular expressions of the text search, compiled and run by RE2: the
// search's options, line-by-line subjects with `^` and `$` at each line's
// start and end, and overlapping windows for lines too long to hand to RE2
// whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer/range.h"
#include "editor/search/search_outcome.h"

namespace re2 {
class RE2;
}

namespace editor {

inline constexpr int64_t kRegexMemoryBudget = 8 * 1024 * 1024;
// A line (its line break included) longer than this is searched in windows.
inline constexpr uint64_t kRegexWindowBytes = 16u << 20;
// Consecutive windows share this many bytes; a match longer than this may
// be missed on a windowed line.
inline constexpr uint64_t kRegexWindowOverlap = 1u << 20;

class RegexProgram {
public:
    // Compiles `pattern` with multi-line anchors; when that fails, error()
    // holds RE2's message for the pattern as the user typed it.
    RegexProgram(std::string_view pattern, bool case_sensitive);
    ~RegexProgram();
    RegexProgram(const RegexProgram&) = delete;
    RegexProgram& operator=(const RegexProgram&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const re2::RE2& re2() const { return *re_; }

private:
    std::unique_ptr<re2::RE2> re_;
    std::string error_;
    bool ok_ = false;
};

// RE2's error text for `pattern`, or nothing when it compiles.
std::optional<std::string> regex_compile_error(std::string_view pattern, bool case_sensitive);

struct RegexWindowing {
    uint64_t window = kRegexWindowBytes;
    uint64_t overlap = kRegexWindowOverlap;  // below `window`
};

// Gives bytes of the searched text: a view of [offset, offset + length),
// pointing into the text or into `scratch`; nothing when they cannot be read.
class TextBytes {
public:
    virtual std::optional<std::string_view> read(uint64_t offset, uint64_t length, std::string& scratch) = 0;

protected:
    ~TextBytes() = default;
};

// Receives the matches of a line scan.
class RegexSink {
public:
    // One non-empty match; false stops the scan.
    virtual bool on_match(uint64_t start, uint64_t end) = 0;
    // Asked before each window of a long line after the first; false stops.
    virtual bool on_next_window() { return true; }
    // Set when a line was searched in windows.
    bool windowed = false;

protected:
    ~RegexSink() = default;
};

// Searches the part [from, line_end) of one line, whose end includes its line
// break. `mid_line` says that `from` lies inside the line (the byte before it
// is then read as context for `^` and `\b`). Every non-empty match is
// reported in order, the scan going on from its end; an empty match is
// skipped by searching again one byte after it. Returns false when the sink
// stopped the scan or the bytes could not be read.
bool scan_regex_line(const RegexProgram& program, TextBytes& bytes, uint64_t from, uint64_t line_end,
                     bool mid_line, RegexSink& sink, const RegexWindowing& windowing = {});

// Collects the matches that start before `start_bound`, at most
// `max_matches`; one more sets the outcome's MatchLimit. Either ends the scan.
class RegexCollector final : public RegexSink {
public:
    RegexCollector(std::vector<Range>& out, uint64_t max_matches, SearchOutcome& outcome,
                   uint64_t start_bound = UINT64_MAX)
        : out_(out), max_(max_matches), bound_(start_bound), outcome_(outcome) {}

    bool on_match(uint64_t start, uint64_t end) override {
        if (start >= bound_) return false;
        if (out_.size() >= max_) {
            outcome_.stop = SearchStop::MatchLimit;
            return false;
        }
        out_.push_back({start, end});
        return true;
    }

private:
    std::vector<Range>& out_;
    const uint64_t max_;
    const uint64_t bound_;
    SearchOutcome& outcome_;
};

// Searches the lines of text[from, limit) one by one (a line ends after its
// line feed, or at `limit`), the bytes of `text` outside that span serving as
// context only: no match spans two lines or reaches past `limit`. Reports
// every non-empty match in order at `base` + its position in `text`. Returns
// false when the sink stopped the scan.
bool scan_regex_lines(const RegexProgram& program, std::string_view text, size_t from, size_t limit, uint64_t base,
                      RegexSink& sink);

}  // namespace editor
