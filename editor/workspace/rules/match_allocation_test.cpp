// Matching runs for every file of a scan and a search, so it must not
// allocate: a counting allocator watches every match path.
#include <gtest/gtest.h>

#include <string>

#include "editor/workspace/rules/glob_match.h"
#include "editor/workspace/rules/ignore_list.h"
#include "editor/workspace/rules/reported_change.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/search/query_filter.h"
#include "tests/support/allocation_tracker.h"

namespace editor {
namespace {

TEST(MatchAllocation, NoMatchPathAllocates) {
    const IgnoreList list({"*.log", "!keep.log", "build/", "/vendor", "src/**/gen_*.[ch]", "Makefile*", "*", "a\\ b",
                           "[!x]?z", "docs/*.md"},
                          true);
    RulesConfig config;
    config.excludes.assign(kDefaultExcludes.begin(), kDefaultExcludes.end());
    config.extra_excludes = {{"*.tmp"}, {"!a.tmp"}};
    config.name_globs = {"*.cpp", "*.h"};
    const RootRules rules(config);
    const QueryFilter filter({"*.cpp", "src"}, {"build/", "/vendor"}, true);
    const std::string long_name(64 * 1024, 'a');
    const char* paths[] = {"keep.log", "x/a.log", "build", "vendor/lib.c", "src/a/b/gen_x.c", "Makefile.am",
                           "a b", "yyz", "docs/a.md", "\xE6\x96\x87/\xD7\xA9.txt", "node_modules/x/y.js",
                           ".git/info/exclude", "a/b.zunftab"};

    const test_support::AllocationTracker counting;
    int sink = 0;
    for (const char* path : paths) {
        sink += list.match(path, false) + list.match(path, true);
        sink += rules.base_chain->is_ignored(path, true) ? 1 : 0;
        sink += rules.admits_file(path) ? 1 : 0;
        sink += is_reported_change(path, rules) ? 1 : 0;
        sink += filter.admits(path) ? 1 : 0;
    }
    sink += glob_match("*a*a*a*a*a*b", long_name, false) ? 1 : 0;
    sink += list.match(long_name, false);
    EXPECT_EQ(counting.count(), 0u);
    EXPECT_GT(sink, 0);
}

}  // namespace
}  // namespace editor
