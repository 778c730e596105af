// The include and exclude globs of one find-in-files run, asked once per
// candidate file after the root rules have admitted it. Entries are plain
// globs: no comments, no negation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/workspace/rules/ignore_pattern.h"

namespace editor {

class QueryFilter {
public:
    QueryFilter(const std::vector<std::string>& include, const std::vector<std::string>& exclude, bool ignore_case);

    // `path` is the file's path relative to its search root.
    bool admits(std::string_view path) const;

    // Same case rule and the same normalised entries in the same order.
    bool operator==(const QueryFilter& other) const;

    const std::vector<std::string>& include() const { return include_; }
    const std::vector<std::string>& exclude() const { return exclude_; }
    const std::vector<IgnorePattern>& include_patterns() const { return include_patterns_; }
    const std::vector<IgnorePattern>& exclude_patterns() const { return exclude_patterns_; }
    bool ignore_case() const { return ignore_case_; }

private:
    std::vector<std::string> include_;
    std::vector<std::string> exclude_;
    std::vector<IgnorePattern> include_patterns_;
    std::vector<IgnorePattern> exclude_patterns_;
    bool ignore_case_;
};

}  // namespace editor
