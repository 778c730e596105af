// The patterns of one ignore file or exclude list under one case rule; the
// last matching line decides.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/workspace/rules/ignore_pattern.h"

namespace editor {

struct IgnoreList {
    std::vector<IgnorePattern> patterns;  // in line order; lines giving no pattern are absent
    bool ignore_case = false;

    IgnoreList() = default;
    IgnoreList(const std::vector<std::string>& lines, bool ignore_case);

    // The whole content of an ignore file: a UTF-8 byte-order mark is skipped,
    // lines end at line feeds (a carriage return before one is dropped).
    static IgnoreList from_text(std::string_view text, bool ignore_case);

    // What the deciding pattern says of `path`.
    enum Verdict : int { kNoMatch = 0, kIgnored = 1, kReincluded = 2 };
    int match(std::string_view path, bool is_dir) const;

    bool empty() const { return patterns.empty(); }
};

// The name is exactly ".gitignore" under the case rule.
bool is_gitignore_name(std::string_view name, bool ignore_case);
// The root-relative path is exactly ".git/info/exclude" under the case rule.
bool is_git_info_exclude(std::string_view path, bool ignore_case);

}  // namespace editor
