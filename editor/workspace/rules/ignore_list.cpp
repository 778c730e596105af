#include "editor/workspace/rules/ignore_list.h"

#include "editor/workspace/rules/glob_match.h"

namespace editor {

IgnoreList::IgnoreList(const std::vector<std::string>& lines, bool ignore_case_) : ignore_case(ignore_case_) {
    patterns.reserve(lines.size());
    for (const std::string& line : lines) {
        if (std::optional<IgnorePattern> p = IgnorePattern::parse(line)) patterns.push_back(std::move(*p));
    }
}

IgnoreList IgnoreList::from_text(std::string_view text, bool ignore_case) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    IgnoreList list;
    list.ignore_case = ignore_case;
    size_t start = 0;
    for (;;) {
        const size_t eol = text.find('\n', start);
        const std::string_view line = text.substr(start, eol == std::string_view::npos ? std::string_view::npos : eol - start);
        if (std::optional<IgnorePattern> p = IgnorePattern::parse(line)) list.patterns.push_back(std::move(*p));
        if (eol == std::string_view::npos) break;
        start = eol + 1;
    }
    return list;
}

int IgnoreList::match(std::string_view path, bool is_dir) const {
    std::string_view name;
    bool have_name = false;  // found on first need: folder-only lists skip files without looking
    for (auto it = patterns.rbegin(); it != patterns.rend(); ++it) {
        if (it->dir_only && !is_dir) continue;
        if (!it->anchored && !have_name) {
            name = last_name(path);
            have_name = true;
        }
        if (it->matches(path, name, is_dir, ignore_case)) return it->negated ? kReincluded : kIgnored;
    }
    return kNoMatch;
}

bool is_gitignore_name(std::string_view name, bool ignore_case) {
    return bytes_equal_under(name, ".gitignore", ignore_case);
}

bool is_git_info_exclude(std::string_view path, bool ignore_case) {
    return bytes_equal_under(path, ".git/info/exclude", ignore_case);
}

}  // namespace editor
