#include "editor/search/text_query.h"

#include <cstring>
#include <optional>

#include "editor/encoding/line_endings.h"
#include "editor/search/literal_matcher.h"
#include "editor/search/regex_program.h"
#include "editor/search/word_rule.h"

namespace editor {

struct TextQuery::Impl {
    Impl(std::string_view pattern_bytes, SearchOptions search_options)
        : pattern(pattern_bytes), options(search_options), matcher(pattern, options.case_sensitive) {
        if (options.regex) {
            if (!pattern.empty()) regex.emplace(pattern, options.case_sensitive);
            return;
        }
        raw_prefilter = !pattern.empty();
        for (const char c : pattern) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 || byte == '\n' || byte == '\r') {
                raw_prefilter = false;
                break;
            }
        }
        const EolCounts breaks = count_eol(pattern);
        newlines = breaks.crlf + breaks.cr + breaks.lf;
    }

    const std::string pattern;
    const SearchOptions options;
    // Built over `pattern` above, which never moves: Impl lives on the heap.
    const LiteralMatcher matcher;
    // Literal, non-empty, and only ASCII bytes other than CR and LF: the
    // query can then be tested on undecoded bytes.
    bool raw_prefilter = false;
    uint64_t newlines = 0;
    std::optional<RegexProgram> regex;
};

namespace {

class ViewBytes final : public TextBytes {
public:
    explicit ViewBytes(std::string_view text) : text_(text) {}
    std::optional<std::string_view> read(uint64_t offset, uint64_t length, std::string&) override {
        return text_.substr(offset, length);
    }

private:
    std::string_view text_;
};


}  // namespace

TextQuery::TextQuery(std::string_view pattern, SearchOptions options)
    : impl_(std::make_unique<const Impl>(pattern, options)) {}

TextQuery::~TextQuery() = default;
TextQuery::TextQuery(TextQuery&&) noexcept = default;
TextQuery& TextQuery::operator=(TextQuery&&) noexcept = default;

bool TextQuery::is_valid() const {
    if (!impl_ || impl_->pattern.empty()) return false;
    return !impl_->options.regex || impl_->regex->ok();
}

uint64_t TextQuery::max_newlines() const { return impl_ && !impl_->options.regex ? impl_->newlines : 0; }

uint64_t TextQuery::match_bytes() const {
    return impl_ && !impl_->options.regex ? impl_->pattern.size() : 0;
}

const std::string& TextQuery::pattern() const {
    static const std::string kNone;
    return impl_ ? impl_->pattern : kNone;
}

SearchOptions TextQuery::options() const { return impl_ ? impl_->options : SearchOptions{}; }

std::vector<Range> TextQuery::find_all(std::string_view text) const { return find_all_from(text, 0); }

std::vector<Range> TextQuery::find_all_from(std::string_view text, uint64_t start) const {
    SearchOutcome outcome;
    return find_all_from(text, start, kNoMatchLimit, outcome);
}

std::vector<Range> TextQuery::find_all_from(std::string_view text, uint64_t start, uint64_t max_matches,
                                            SearchOutcome& outcome) const {
    outcome = SearchOutcome{};
    std::vector<Range> out;
    if (!is_valid() || start > text.size()) return out;
    const Impl& q = *impl_;

    if (q.options.regex) {
        ViewBytes bytes(text);
        RegexCollector sink(out, max_matches, outcome);
        uint64_t pos = start;
        bool mid_line = pos > 0 && text[pos - 1] != '\n';
        while (pos < text.size()) {
            const void* lf = std::memchr(text.data() + pos, '\n', text.size() - pos);
            const uint64_t line_end =
                lf ? static_cast<uint64_t>(static_cast<const char*>(lf) - text.data()) + 1 : text.size();
            const bool go_on = scan_regex_line(*q.regex, bytes, pos, line_end, mid_line, sink);
            if (!go_on) break;
            pos = line_end;
            mid_line = false;
        }
        outcome.windowed = sink.windowed;
        return out;
    }

    const size_t m = q.matcher.length();
    size_t p = q.matcher.find_in(text, start);
    while (p != LiteralMatcher::npos) {
        const bool accepted =
            !q.options.whole_word ||
            passes_word_rule(p == 0 ? -1 : static_cast<unsigned char>(text[p - 1]),
                             p + m == text.size() ? -1 : static_cast<unsigned char>(text[p + m]));
        if (!accepted) {
            p = q.matcher.find_in(text, p + 1);
            continue;
        }
        if (out.size() >= max_matches) {
            outcome.stop = SearchStop::MatchLimit;
            break;
        }
        out.push_back({p, p + m});
        p = q.matcher.find_in(text, p + m);
    }
    return out;
}

bool TextQuery::can_match_raw(std::string_view raw) const {
    if (!impl_ || !impl_->raw_prefilter) return true;
    // With raw_prefilter the pattern is plain ASCII, and the matcher then
    // compares exactly the bytes (or the ASCII-folded bytes) the raw test needs.
    return impl_->matcher.find_in(raw, 0) != LiteralMatcher::npos;
}

}  // namespace editor
