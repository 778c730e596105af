#include "editor/workspace/index/radix_sort_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace editor::cidx {
namespace {

constexpr uint64_t kKeyMask = (uint64_t{1} << 56) - 1;

// What the sort must give: ascending by the low 56 bits, stable.
std::vector<uint64_t> reference(std::vector<uint64_t> pairs) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](uint64_t a, uint64_t b) { return (a & kKeyMask) < (b & kKeyMask); });
    return pairs;
}

TEST(RadixSortPairsTest, EmptyAndSinglePairsAreLeftAlone) {
    std::atomic<bool> cancel{false};
    for (const size_t n : {0u, 1u}) {
        std::vector<uint64_t> pairs(n, make_pair(0xABCDEF, 42));
        std::vector<uint64_t> scratch;
        EXPECT_TRUE(radix_sort_pairs(pairs, scratch, nullptr));
        EXPECT_TRUE(radix_sort_pairs(pairs, scratch, &cancel));
        EXPECT_EQ(pairs.size(), n);
        EXPECT_TRUE(scratch.empty());
        cancel = true;
        EXPECT_FALSE(radix_sort_pairs(pairs, scratch, &cancel));
        EXPECT_TRUE(scratch.empty());
        cancel = false;
    }
}

TEST(RadixSortPairsTest, ASetCancelFlagStopsTheSort) {
    std::mt19937_64 rng(3);
    std::vector<uint64_t> pairs(5000);
    for (uint64_t& p : pairs) p = rng() & kKeyMask;
    std::vector<uint64_t> scratch;
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(radix_sort_pairs(pairs, scratch, &cancel));
}

TEST(RadixSortPairsTest, AgreesWithAStableSortOnTheLow56Bits) {
    struct Input {
        const char* name;
        size_t count;
        uint64_t (*make)(std::mt19937_64&, size_t);
    };
    const Input inputs[] = {
        {"random keys", 20'000, [](std::mt19937_64& r, size_t) { return r() & kKeyMask; }},
        {"one trigram, random files", 20'000,
         [](std::mt19937_64& r, size_t) { return make_pair(0x616263, static_cast<uint32_t>(r())); }},
        {"constant", 5'000, [](std::mt19937_64&, size_t) { return make_pair(7, 9); }},
        {"top byte noise keeps input order", 20'000,
         [](std::mt19937_64& r, size_t i) { return (r() % 50) << 32 | (r() % 3) | uint64_t{i % 256} << 56; }},
        {"one varying byte (odd pass count)", 10'000,
         [](std::mt19937_64& r, size_t) { return make_pair(0x102030, 0x1000 | static_cast<uint32_t>(r() & 0xFF)); }},
        {"few files, builder-like", 2'500'000,
         [](std::mt19937_64& r, size_t i) {
             return make_pair(static_cast<uint32_t>(r() % 300'000) * 53, static_cast<uint32_t>(i / 1700));
         }},
        {"descending", 1'100'000,
         [](std::mt19937_64&, size_t i) { return (uint64_t{5'000'000} - i) * 1'000'003 & kKeyMask; }},
    };
    for (const Input& input : inputs) {
        std::mt19937_64 rng(17);
        std::vector<uint64_t> pairs(input.count);
        for (size_t i = 0; i < pairs.size(); ++i) pairs[i] = input.make(rng, i);
        const std::vector<uint64_t> expected = reference(pairs);
        std::vector<uint64_t> scratch;
        std::atomic<bool> cancel{false};
        ASSERT_TRUE(radix_sort_pairs(pairs, scratch, &cancel)) << input.name;
        EXPECT_TRUE(pairs == expected) << input.name;
        EXPECT_EQ(scratch.size(), pairs.size()) << input.name;
    }
}

}  // namespace
}  // namespace editor::cidx
