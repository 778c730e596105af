#include "editor/document/breakpoint_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace editor {
namespace {

BreakpointSet make(std::initializer_list<uint32_t> lines) {
    BreakpointSet set;
    for (uint32_t line : lines) set.toggle(line);
    return set;
}

TEST(BreakpointSetTest, ToggleAddsThenRemoves) {
    BreakpointSet set = make({4});
    EXPECT_TRUE(set.toggle(2));
    EXPECT_TRUE(set.contains(2));
    EXPECT_FALSE(set.toggle(2));
    EXPECT_FALSE(set.contains(2));
    EXPECT_EQ(set.lines(), (std::set<uint32_t>{4}));
    set.clear();
    EXPECT_TRUE(set.lines().empty());
}

TEST(BreakpointSetTest, ShiftLines) {
    struct Case {
        uint32_t line;
        int delta;
        std::set<uint32_t> after;
    };
    const std::vector<Case> cases = {
        {4, +2, {2, 7, 11}},
        {4, -2, {2, 7}},     // 4 and 5 go; 5 was set, 9 moves to 7
        {5, -2, {2, 7}},     // 5 and 6 go; 9 moves to 7
        {5, +1, {2, 6, 10}}, // a line at the shift point moves too
        {0, -1, {1, 4, 8}},  // line 0 goes
        {9, -3, {2, 5}},     // the removed range starts at the last breakpoint
        {10, +4, {2, 5, 9}}, // below every breakpoint: nothing moves
        {3, 0, {2, 5, 9}},
    };
    for (const Case& c : cases) {
        BreakpointSet set = make({2, 5, 9});
        set.shift_lines(c.line, c.delta);
        EXPECT_EQ(set.lines(), c.after) << c.line << " by " << c.delta;
    }
}

TEST(BreakpointSetTest, ShiftSaturatesAtTheLargestLine) {
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    BreakpointSet set = make({1, kMax - 2, kMax - 1});
    set.shift_lines(2, 5);
    EXPECT_EQ(set.lines(), (std::set<uint32_t>{1, kMax}));
}

}  // namespace
}  // namespace editor
