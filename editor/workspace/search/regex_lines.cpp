#include "editor/workspace/search/regex_lines.h"

#include <re2/filtered_re2.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "editor/search/regex_program.h"
#include "editor/search/text_query.h"

namespace editor {

namespace {

constexpr int kMinAtomBytes = 3;
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Characters outside ASCII whose case folds onto an ASCII letter (KELVIN SIGN
// onto k, LATIN SMALL LETTER LONG S onto s): an expression that folds case
// matches them where the ASCII atoms do not appear.
constexpr std::string_view kKelvin = "\xE2\x84\xAA";
constexpr std::string_view kLongS = "\xC5\xBF";

bool holds(std::string_view text, std::string_view what) {
    return ::memmem(text.data(), text.size(), what.data(), what.size()) != nullptr;
}

}  // namespace

RegexLines::RegexLines(const TextQuery& query) : query_(query) {
    if (!query.is_valid() || !query.options().regex) return;
    const bool case_sensitive = query.options().case_sensitive;
    RE2::Options options;
    options.set_max_mem(kRegexMemoryBudget);
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_case_sensitive(case_sensitive);
    options.set_log_errors(false);
    auto filter = std::make_unique<re2::FilteredRE2>(kMinAtomBytes);
    int id = 0;
    // The same expression RegexProgram runs, with line anchors.
    if (filter->Add("(?m)" + query.pattern(), options, &id) != RE2::NoError) return;
    filter->Compile(&atoms_);
    if (atoms_.empty()) return;
    std::vector<int> potential;
    filter->AllPotentials({}, &potential);
    if (!potential.empty()) return;  // may match a line holding no atom
    for (const std::string& atom : atoms_) {
        for (const char c : atom)
            if (static_cast<unsigned char>(c) >= 0x80) return;
    }
    matchers_.reserve(atoms_.size());
    for (const std::string& atom : atoms_) matchers_.emplace_back(atom, false);
    single_ = atoms_.size() == 1;
    folds_case_ = !case_sensitive || query.pattern().find("(?") != std::string::npos;
    filter_ = std::move(filter);
}

RegexLines::~RegexLines() = default;

bool RegexLines::may_match_raw(std::string_view raw) const {
    if (!filter_) return true;
    for (const LiteralMatcher& matcher : matchers_)
        if (matcher.find_in(raw, 0) != LiteralMatcher::npos) return true;
    // Code pages hold neither character, and decode no other byte to ASCII.
    return folds_case_ && (holds(raw, kKelvin) || holds(raw, kLongS));
}

std::vector<Range> RegexLines::find_all_from(std::string_view text, uint64_t start, uint64_t max_matches,
                                             SearchOutcome& outcome) const {
    if (!filter_ || start > text.size() ||
        (folds_case_ && (holds(text, kKelvin) || holds(text, kLongS)))) {
        return query_.find_all_from(text, start, max_matches, outcome);
    }
    outcome = SearchOutcome{};
    std::vector<Range> out;
    // Each atom's next occurrence at or after `from`; kNone once it has none.
    std::vector<size_t> next(matchers_.size(), 0);
    const void* lf_before = start == 0 ? nullptr : memrchr(text.data(), '\n', start);
    const size_t first_line = lf_before == nullptr ? 0 : static_cast<const char*>(lf_before) - text.data() + 1;
    for (size_t k = 0; k < matchers_.size(); ++k) next[k] = matchers_[k].find_in(text, first_line);
    std::vector<int> present;
    std::vector<int> potential;
    for (;;) {
        const size_t hit = *std::min_element(next.begin(), next.end());
        if (hit == kNone) break;
        const void* lf_back = hit == 0 ? nullptr : memrchr(text.data(), '\n', hit);
        size_t line_start = lf_back == nullptr ? 0 : static_cast<const char*>(lf_back) - text.data() + 1;
        const void* lf = std::memchr(text.data() + hit, '\n', text.size() - hit);
        const size_t line_end = lf == nullptr ? text.size() : static_cast<const char*>(lf) - text.data() + 1;
        // The atoms wholly inside this line (its line feed included).
        present.clear();
        for (size_t k = 0; k < matchers_.size(); ++k) {
            bool in_line = false;
            while (next[k] != kNone && next[k] < line_end) {
                in_line = in_line || next[k] + matchers_[k].length() <= line_end;
                next[k] = matchers_[k].find_in(text, next[k] + 1);
            }
            if (in_line) present.push_back(static_cast<int>(k));
        }
        bool candidate = single_ ? !present.empty() : false;
        if (!single_ && !present.empty()) {
            filter_->AllPotentials(present, &potential);
            candidate = !potential.empty();
        }
        if (!candidate) continue;
        line_start = std::max<size_t>(line_start, start);
        SearchOutcome line_outcome;
        const uint64_t room = max_matches - std::min<uint64_t>(max_matches, out.size());
        const std::vector<Range> found =
            query_.find_all_from(text.substr(0, line_end), line_start, room, line_outcome);
        out.insert(out.end(), found.begin(), found.end());
        outcome.windowed = outcome.windowed || line_outcome.windowed;
        if (line_outcome.stop == SearchStop::MatchLimit) {
            outcome.stop = SearchStop::MatchLimit;
            break;
        }
    }
    return out;
}

std::vector<Range> find_matches(const TextQuery& query, const RegexLines* lines, std::string_view text,
                                uint64_t start, uint64_t max_matches, SearchOutcome& outcome) {
    if (lines != nullptr && lines->usable()) return lines->find_all_from(text, start, max_matches, outcome);
    return query.find_all_from(text, start, max_matches, outcome);
}

}  // namespace editor
