// The directory watcher's filter: whether a change of a root-relative path is
// worth reporting under a root's rules.
#pragma once

#include <string_view>

namespace editor {

struct RootRules;

// False for the empty path, for paths below a folder the rules' exclude lists
// leave out (the tree's ".gitignore" files are not consulted), and for the
// engine's own files; ".git/info/exclude" is reported when the rules read it.
bool is_reported_change(std::string_view path, const RootRules& rules);
bool is_reported_change(std::string_view path);

}  // namespace editor
