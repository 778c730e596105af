#include "editor/workspace/watch/watch_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace editor::detail {
namespace {

std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(WatchMap, SubtreesAreFoundByPathNotByPrefix) {
    WatchMap map;
    std::vector<int> displaced;
    const std::vector<std::pair<int, std::string>> rows = {
        {1, ""}, {2, "a"}, {3, "a-b"}, {4, "a/b"}, {5, "a/b/c"}, {6, "a0"}, {7, "ab"}, {8, "ünï/日本"}};
    for (const auto& [wd, path] : rows) map.put(wd, path, displaced);
    EXPECT_TRUE(displaced.empty());
    EXPECT_EQ(sorted(map.subtree("a")), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(sorted(map.subtree("a/b")), (std::vector<int>{4, 5}));
    EXPECT_EQ(sorted(map.subtree("ünï")), (std::vector<int>{8}));
    EXPECT_EQ(map.subtree("").size(), rows.size());
    EXPECT_EQ(sorted(map.take_subtree("a")), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(map.size(), 5u);
    EXPECT_EQ(map.path_of(4), nullptr);
    EXPECT_EQ(*map.path_of(3), "a-b");
}

TEST(WatchMap, AWatchMovesAndAPathChangesHands) {
    WatchMap map;
    std::vector<int> displaced;
    map.put(1, "", displaced);
    map.put(2, "old", displaced);
    map.put(2, "new", displaced);  // the same folder under its new name
    EXPECT_FALSE(map.has_path("old"));
    EXPECT_EQ(map.wd_of("new"), 2);
    EXPECT_TRUE(displaced.empty());

    map.put(3, "new", displaced);  // another folder now has that path
    EXPECT_EQ(displaced, std::vector<int>{2});
    EXPECT_EQ(map.path_of(2), nullptr);
    EXPECT_EQ(map.wd_of("new"), 3);

    map.erase(3);
    map.erase(3);
    EXPECT_EQ(map.wd_of("new"), -1);
    EXPECT_EQ(map.size(), 1u);
}

}  // namespace
}  // namespace editor::detail
