#include "editor/layout/layout_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace editor::layout {
namespace {

ParagraphLayout stamped(uint64_t layout_gen, double width, uint64_t measurer_gen, uint64_t indent_gen,
                        uint64_t marker = 0) {
    ParagraphLayout layout;
    layout.layout_generation = layout_gen;
    layout.width = width;
    layout.measurer_generation = measurer_gen;
    layout.indent_generation = indent_gen;
    VisualLine row;
    row.end = marker;
    row.stop_x = {0};
    row.stop_byte = {0};
    layout.lines.push_back(row);
    return layout;
}

const ParagraphLayout* peek_default(const LayoutCache& cache, uint32_t line) {
    return cache.peek(line, 1, 100.0f, 2, 3);
}

TEST(LayoutCacheTest, EvictsTheLeastRecentlyUsedBeyondCapacity) {
    LayoutCache cache(4096);
    for (uint32_t line = 0; line < 4096; ++line) cache.put(line, stamped(1, 100, 2, 3));
    // peek must not refresh line 0; touching line 1 must.
    ASSERT_NE(peek_default(cache, 0), nullptr);
    cache.touch(*cache.find(1));
    cache.put(5000, stamped(1, 100, 2, 3));
    EXPECT_EQ(cache.size(), 4096u);
    EXPECT_EQ(peek_default(cache, 0), nullptr);
    EXPECT_NE(peek_default(cache, 1), nullptr);
    EXPECT_NE(peek_default(cache, 5000), nullptr);
    // Re-putting line 2 refreshes it, so line 3 is next to go.
    cache.put(2, stamped(1, 100, 2, 3));
    cache.put(5001, stamped(1, 100, 2, 3));
    EXPECT_NE(peek_default(cache, 2), nullptr);
    EXPECT_EQ(peek_default(cache, 3), nullptr);
    EXPECT_EQ(cache.lines_by_recency().front(), 5001u);
}

TEST(LayoutCacheTest, ReplacingACachedLineEvictsNothing) {
    LayoutCache cache(2);
    cache.put(1, stamped(1, 100, 2, 3, 11));
    cache.put(2, stamped(1, 100, 2, 3, 22));
    cache.put(1, stamped(1, 100, 2, 3, 33));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(peek_default(cache, 1)->lines[0].end, 33u);
    EXPECT_NE(peek_default(cache, 2), nullptr);
    EXPECT_EQ(cache.lines_by_recency(), (std::vector<uint32_t>{1, 2}));
}

TEST(LayoutCacheTest, PeekMissesWhenAnyStampDiffers) {
    LayoutCache cache;
    cache.put(7, stamped(1, 100, 2, 3));
    EXPECT_NE(cache.peek(7, 1, 100.0f, 2, 3), nullptr);
    EXPECT_EQ(cache.peek(7, 9, 100.0f, 2, 3), nullptr);
    EXPECT_EQ(cache.peek(7, 1, std::nextafter(100.0f, 200.0f), 2, 3), nullptr);
    EXPECT_EQ(cache.peek(7, 1, std::nextafter(100.0f, 0.0f), 2, 3), nullptr);
    EXPECT_EQ(cache.peek(7, 1, 100.0f, 9, 3), nullptr);
    EXPECT_EQ(cache.peek(7, 1, 100.0f, 2, 9), nullptr);
    EXPECT_EQ(cache.peek(8, 1, 100.0f, 2, 3), nullptr);
}

TEST(LayoutCacheTest, InvalidateAndClear) {
    LayoutCache cache;
    cache.put(1, stamped(1, 100, 2, 3));
    cache.put(2, stamped(1, 100, 2, 3));
    cache.invalidate(1);
    cache.invalidate(99);
    EXPECT_EQ(peek_default(cache, 1), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_FALSE(cache.find(2).has_value());
}

TEST(LayoutCacheTest, SpliceLinesRenumbersAndKeepsRecency) {
    struct Case {
        int removed;
        int inserted;
        std::vector<uint32_t> after;  // by recency
    };
    // Recency order before: 9, 3, 5, 6, 7, 8, 4 (most recent first).
    const std::vector<Case> cases = {
        {2, 0, {7, 3, 6, 4}},           // lines 5..7 go, 8 -> 6, 9 -> 7
        {0, 3, {12, 3, 9, 10, 11, 4}},  // line 5 goes, later lines move by 3
        {0, 0, {9, 3, 6, 7, 8, 4}},     // only line 5 goes
    };
    for (const Case& c : cases) {
        LayoutCache cache;
        for (uint32_t line : {4u, 8u, 7u, 6u, 5u, 3u, 9u}) cache.put(line, stamped(1, 100, 2, 3, line));
        cache.splice_lines(5, c.removed, c.inserted);
        EXPECT_EQ(cache.lines_by_recency(), c.after) << c.removed << " " << c.inserted;
        for (uint32_t line : c.after) EXPECT_TRUE(cache.find(line).has_value());
        EXPECT_EQ(cache.size(), c.after.size());
    }
}

TEST(LayoutCacheTest, SpliceLinesSaturatesAtTheLastLineNumber) {
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    LayoutCache cache;
    cache.put(kMax - 1, stamped(1, 100, 2, 3));
    cache.put(kMax - 2, stamped(1, 100, 2, 3));
    cache.splice_lines(1, 0, 10);
    EXPECT_EQ(cache.lines_by_recency(), (std::vector<uint32_t>{kMax}));
    EXPECT_TRUE(cache.find(kMax).has_value());
}

}  // namespace
}  // namespace editor::layout
