// The complete, immutable rule set of one search root: what scans, the
// watcher and find in files pass over, which file names are admitted, and the
// 64-bit fingerprint that binds stored tables and indexes to these rules.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/rules/ignore_list.h"

namespace editor {

// The plain record the rules are built from.
struct RulesConfig {
    std::vector<std::string> excludes;                     // the global exclude list's lines
    std::vector<std::vector<std::string>> extra_excludes;  // one list per project sharing the root
    bool name_filter = false;                              // admit only names matching a glob
    std::vector<std::string> name_globs;                   // as the user wrote them
    bool no_extension = false;                             // also admit names without an extension
    bool use_ignore_files = false;                         // read ".gitignore" and ".git/info/exclude"
    bool ignore_case = true;                               // in every exclude list
};

// The folders every root leaves out unless its rules say otherwise.
inline constexpr std::array<std::string_view, 10> kDefaultExcludes = {
    ".git/",   ".idea/",    ".vs/",         ".claude/",          ".codex/",
    "build/",  "build_log/", "node_modules/", "cmake-build-debug/", "cmake-build-release/",
};

struct RootRules {
    IgnoreList excludes;
    std::shared_ptr<const std::vector<IgnoreList>> extra_lists;  // empty when no list holds a pattern
    IgnoreChainPtr base_chain;                                   // excludes with extra_lists
    std::vector<std::string> name_globs;                         // trimmed, lower-cased, sorted, unique
    bool name_filter = false;
    bool no_extension = false;
    bool use_ignore_files = false;
    bool ignore_case = true;
    uint64_t fingerprint = 0;

    RootRules();
    explicit RootRules(RulesConfig config);

    uint64_t compute_fingerprint() const;
    // Whether the name filter lets a file of this bare name in.
    bool admits_file(std::string_view name) const;
};

// True when the name is empty or holds no "." after its first byte.
bool has_no_extension(std::string_view name);

// The process-wide rules of `kDefaultExcludes`, built on first use.
const RootRules& default_root_rules();

}  // namespace editor
