#include "editor/search/regex_program.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstring>

namespace editor {
namespace {

RE2::Options search_options(bool case_sensitive) {
    RE2::Options options;
    options.set_max_mem(kRegexMemoryBudget);
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_case_sensitive(case_sensitive);
    options.set_log_errors(false);
    return options;
}

re2::StringPiece piece_of(std::string_view text) { return re2::StringPiece(text.data(), text.size()); }

// The leftmost non-empty match of `re` in text[pos, limit), the rest of
// `text` serving as context for anchors; empty matches are stepped over one
// byte at a time. On success `pos` is left at the match's start.
bool next_match(const RE2& re, std::string_view text, size_t& pos, size_t limit, size_t& start, size_t& end) {
    while (pos <= limit) {
        re2::StringPiece match;
        if (!re.Match(piece_of(text), pos, limit, RE2::UNANCHORED, &match, 1)) return false;
        start = static_cast<size_t>(match.data() - text.data());
        end = start + match.size();
        if (end > start) {
            pos = start;
            return true;
        }
        pos = end + 1;
    }
    return false;
}

}  // namespace

RegexProgram::RegexProgram(std::string_view pattern, bool case_sensitive) {
    const RE2::Options options = search_options(case_sensitive);
    // RE2's own syntax keeps `^` and `$` at the ends of the whole subject;
    // "(?m)" moves them to the ends of lines, as a line-by-line search needs
    // ("cat$" must match "cat\n").
    std::string anchored;
    anchored.reserve(pattern.size() + 4);
    anchored.append("(?m)").append(pattern);
    re_ = std::make_unique<RE2>(anchored, options);
    ok_ = re_->ok();
    if (ok_) return;
    // Report the error against the pattern as typed, not the prefixed one.
    RE2 as_typed(piece_of(pattern), options);
    error_ = as_typed.ok() ? re_->error() : as_typed.error();
}

RegexProgram::~RegexProgram() = default;

std::optional<std::string> regex_compile_error(std::string_view pattern, bool case_sensitive) {
    RegexProgram program(pattern, case_sensitive);
    if (program.ok()) return std::nullopt;
    return program.error();
}

bool scan_regex_lines(const RegexProgram& program, std::string_view text, size_t from, size_t limit, uint64_t base,
                      RegexSink& sink) {
    if (!program.ok()) return true;
    const RE2& re = program.re2();
    limit = std::min(limit, text.size());
    size_t start = 0;
    size_t end = 0;
    for (size_t line = from; line < limit;) {
        const void* hit = std::memchr(text.data() + line, '\n', limit - line);
        const size_t line_end = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) + 1 : limit;
        size_t pos = line;
        while (next_match(re, text, pos, line_end, start, end)) {
            if (!sink.on_match(base + start, base + end)) return false;
            pos = end;
        }
        line = line_end;
    }
    return true;
}

bool scan_regex_line(const RegexProgram& program, TextBytes& bytes, uint64_t from, uint64_t line_end,
                     bool mid_line, RegexSink& sink, const RegexWindowing& windowing) {
    if (!program.ok() || from >= line_end) return true;
    const RE2& re = program.re2();
    std::string scratch;
    const uint64_t context = mid_line ? 1 : 0;
    size_t start = 0;
    size_t end = 0;

    if (line_end - from <= windowing.window) {
        const uint64_t base = from - context;
        const std::optional<std::string_view> read = bytes.read(base, line_end - base, scratch);
        if (!read || read->size() != line_end - base) return false;
        const std::string_view text = *read;
        size_t pos = context;
        while (next_match(re, text, pos, text.size(), start, end)) {
            if (!sink.on_match(base + start, base + end)) return false;
            pos = end;
        }
        return true;
    }

    // Window i covers [ws, we) and owns the matches that start before
    // `owned_end`, the start of window i + 1; a byte on each side that still
    // belongs to the line is handed to RE2 as context only.
    sink.windowed = true;
    uint64_t window_start = from;
    uint64_t resume = from;
    for (bool first = true;; first = false) {
        if (!first && !sink.on_next_window()) return false;
        const uint64_t window_end = std::min(window_start + windowing.window, line_end);
        const bool last = window_end == line_end;
        const uint64_t owned_end = last ? line_end : window_end - windowing.overlap;
        const uint64_t before = window_start == from ? context : 1;
        const uint64_t after = last ? 0 : 1;
        const uint64_t base = window_start - before;
        const std::optional<std::string_view> read = bytes.read(base, window_end + after - base, scratch);
        if (!read || read->size() != window_end + after - base) return false;
        const std::string_view text = *read;
        const size_t limit = text.size() - after;
        size_t pos = resume - base;
        while (resume < owned_end && next_match(re, text, pos, limit, start, end)) {
            if (base + start >= owned_end) break;  // the next window finds it with more context
            if (!last && base + end == window_end) {
                // Cut by the window's end: longer than the overlap, not found.
                resume = owned_end;
                break;
            }
            if (!sink.on_match(base + start, base + end)) return false;
            resume = base + end;
            pos = end;
        }
        if (last) return true;
        window_start = owned_end;
        resume = std::max(resume, window_start);
    }
}

}  // namespace editor
