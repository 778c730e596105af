// Whether a path is ignored, for one folder of a search root: the folder's
// and its ancestors' ".gitignore" files, the root's ".git/info/exclude" and
// the root rules' exclude list, then every project's extra exclude list.
// Chains are immutable and shared: a folder without ignore files uses its
// parent's chain object.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/workspace/rules/ignore_list.h"

namespace editor {

struct RootRules;

struct IgnoreChain {
    std::shared_ptr<const IgnoreChain> parent;  // the level closer to the root; empty at the base
    std::string dir;                            // folder of this level's file, root-relative; empty at the root
    IgnoreList list;
    std::shared_ptr<const std::vector<IgnoreList>> extra_lists;  // shared by every level; empty when none

    // A level on top of `parent`, sharing its extra lists.
    IgnoreChain(std::shared_ptr<const IgnoreChain> parent, std::string dir, IgnoreList list);
    // A base level; an empty vector is kept as none.
    IgnoreChain(IgnoreList list, std::shared_ptr<const std::vector<IgnoreList>> extra_lists);

    // `path` is relative to the root.
    bool is_ignored(std::string_view path, bool is_dir) const;
};

using IgnoreChainPtr = std::shared_ptr<const IgnoreChain>;
// Folder (root-relative, "" for the root) to its chain; one per caller, valid
// for one root and one set of rules.
using IgnoreChainCache = std::unordered_map<std::string, IgnoreChainPtr>;

// The chain of folder `rel` given the chain of its parent folder (for the
// root: the rules' base chain). Reads only when the rules use ignore files;
// with `dir_fd` (the folder, open) the files are read through it, else by
// their paths below `root`.
IgnoreChainPtr extend_chain(IgnoreChainPtr parent, const RootRules& rules, const std::filesystem::path& root,
                            std::string_view rel, int dir_fd = -1);

// The chain of `rel_dir`, built through the cache for every folder on the way.
IgnoreChainPtr chain_for_dir(const RootRules& rules, const std::filesystem::path& root, const std::string& rel_dir,
                             IgnoreChainCache& cache);

namespace detail {

// At most the first 1 MiB of an ignore file; a missing, empty, unreadable or
// non-regular file, or one holding a NUL byte, gives an empty list.
IgnoreList read_ignore_file(const std::filesystem::path& path, bool ignore_case);
// The same for `name` (a relative path) in the folder open as `dir_fd`.
IgnoreList read_ignore_file_at(int dir_fd, const char* name, bool ignore_case);

inline constexpr size_t kIgnoreFileReadLimit = 1u << 20;

}  // namespace detail

}  // namespace editor
