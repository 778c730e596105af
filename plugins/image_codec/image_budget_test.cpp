// The decoded size within a pixel budget: the factor's truncated sides, and
// the budget kept where a side stops at one pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "image_budget.h"

namespace {

using image_codec::Extent;
using image_codec::fit_to_budget;

TEST(ImageBudgetTest, SidesScaleByTheSquareRootOfTheBudgetAndNeverPassIt) {
    struct Case {
        Extent size;
        uint64_t budget;
        Extent expected;
    };
    const Case cases[] = {
        {{8000, 6000}, 32'000'000, {6531, 4898}},
        {{6000, 8000}, 32'000'000, {4898, 6531}},
        {{8000, 6000}, 0, {8000, 6000}},           // no budget
        {{8000, 6000}, 48'000'000, {8000, 6000}},  // exactly the budget
        {{100, 100}, 9'999, {99, 99}},
        {{1, 100'000'000}, 1'000, {1, 1'000}},     // the short side stops at 1
        {{100'000'000, 1}, 1'000, {1'000, 1}},
        {{3, 3}, 1, {1, 1}},
        {{100'000, 100'000}, 32'000'000, {5656, 5656}},
        {{0, 5}, 10, {0, 5}},                      // nothing to scale
        {{5, 0}, 1, {5, 0}},
        {{2'000'000'000, 2'000'000'000}, 2, {1, 1}},
    };
    for (const Case& c : cases) {
        const Extent got = fit_to_budget(c.size, c.budget);
        EXPECT_EQ(got, c.expected) << c.size.width << " x " << c.size.height << " within " << c.budget << ": got "
                                   << got.width << " x " << got.height;
    }
}

TEST(ImageBudgetTest, NoSizeOrBudgetEndsAboveTheBudget) {
    for (int64_t width = 1; width < 3000; width = width * 3 + 1) {
        for (int64_t height = 1; height < 5'000'000; height = height * 7 + 3) {
            for (uint64_t budget : {1ull, 2ull, 7ull, 1000ull, 65'536ull, 4'000'000ull}) {
                const Extent got = fit_to_budget({width, height}, budget);
                const uint64_t area = uint64_t(width) * uint64_t(height);
                ASSERT_GE(got.width, 1);
                ASSERT_GE(got.height, 1);
                if (area <= budget) {
                    ASSERT_EQ(got, (Extent{width, height}));
                    continue;
                }
                ASSERT_LE(uint64_t(got.width) * uint64_t(got.height), budget)
                    << width << " x " << height << " within " << budget;
                ASSERT_LE(got.width, width);
                ASSERT_LE(got.height, height);
            }
        }
    }
}

}  // namespace
