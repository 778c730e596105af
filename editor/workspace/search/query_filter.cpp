#include "editor/workspace/search/query_filter.h"

namespace editor {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::vector<std::string> normalize(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const std::string& entry : entries) {
        std::string_view s = entry;
        while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
        if (s.empty()) continue;
        std::string kept;
        if (s.front() == '#' || s.front() == '!') kept.push_back('\\');
        kept.append(s);
        out.push_back(std::move(kept));
    }
    return out;
}

std::vector<IgnorePattern> parse_all(const std::vector<std::string>& entries) {
    std::vector<IgnorePattern> out;
    out.reserve(entries.size());
    for (const std::string& entry : entries) {
        if (std::optional<IgnorePattern> p = IgnorePattern::parse(entry)) out.push_back(std::move(*p));
    }
    return out;
}

// Some pattern matches a folder on the path (as a folder) or the whole path
// (as a file).
bool hits(const std::vector<IgnorePattern>& patterns, std::string_view path, bool ignore_case) {
    for (const IgnorePattern& p : patterns) {
        for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
            if (p.matches(path.substr(0, slash), true, ignore_case)) return true;
        }
        if (p.matches(path, false, ignore_case)) return true;
    }
    return false;
}

}  // namespace

QueryFilter::QueryFilter(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
                         bool ignore_case)
    : include_(normalize(include)),
      exclude_(normalize(exclude)),
      include_patterns_(parse_all(include_)),
      exclude_patterns_(parse_all(exclude_)),
      ignore_case_(ignore_case) {}

bool QueryFilter::admits(std::string_view path) const {
    if (!include_patterns_.empty() && !hits(include_patterns_, path, ignore_case_)) return false;
    return !hits(exclude_patterns_, path, ignore_case_);
}

bool QueryFilter::operator==(const QueryFilter& other) const {
    return ignore_case_ == other.ignore_case_ && include_ == other.include_ && exclude_ == other.exclude_;
}

}  // namespace editor
