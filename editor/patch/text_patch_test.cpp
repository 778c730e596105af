#include "editor/patch/text_patch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <random>
#include <string>
#include <vector>

// The largest single allocation made while `g_track_allocations` is set: a
// decoder that trusted an absurd hunk count would reserve for it.
namespace {
std::atomic<bool> g_track_allocations{false};
std::atomic<size_t> g_largest_allocation{0};
}  // namespace

void* operator new(size_t size) {
    if (g_track_allocations.load(std::memory_order_relaxed)) {
        size_t seen = g_largest_allocation.load(std::memory_order_relaxed);
        while (size > seen && !g_largest_allocation.compare_exchange_weak(seen, size)) {
        }
    }
    // Passed on to the library's own allocation, which the delete below pairs with.
    return ::operator new(size, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
void operator delete(void* p) noexcept { ::operator delete(p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__}); }
void operator delete(void* p, size_t) noexcept {
    ::operator delete(p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}

namespace editor::patch {
namespace {

std::string le32(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

std::vector<Hunk> sample_hunks() {
    return {
        Hunk{0, "", "", "start", "abc"},
        Hunk{7, "1234567", std::string("\0\xff", 2), "", ""},
        Hunk{1ull << 40, "b", "removed", "inserted", "a"},
    };
}

TEST(TextPatchDiff, PrefixAndSuffixBoundTheOneHunk) {
    struct Case {
        std::string base, text;
        uint64_t context;
        std::vector<Hunk> expected;
    };
    const std::vector<Case> cases = {
        {"abc", "abXc", 2, {Hunk{2, "ab", "", "X", "c"}}},
        {"same", "same", 3, {}},
        {"", "", 3, {}},
        {"abc", "abcdef", 2, {Hunk{3, "bc", "", "def", ""}}},  // the base is a prefix of the text
        {"abcdef", "abc", 8, {Hunk{3, "abc", "def", "", ""}}},
        {"xbc", "ybc", 1, {Hunk{0, "", "x", "y", "b"}}},
        {"aaaa", "aaaaaa", 2, {Hunk{4, "aa", "", "aa", ""}}},  // suffix only within the shorter text past the prefix
        {"hello world", "hello there world", 0, {Hunk{6, "", "", "there ", ""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(diff(c.base, c.text, c.context), c.expected) << c.base << " -> " << c.text;
        const std::vector<Hunk> hunks = diff(c.base, c.text, c.context);
        ASSERT_TRUE(fits_at(c.base, hunks));
        EXPECT_EQ(apply(c.base, hunks, recorded_positions(hunks)), c.text);
    }
}

TEST(TextPatchFormat, EncodesTheLayoutAndDecodesItBack) {
    EXPECT_EQ(encode({}), std::string("ZPH1\0\0\0\0", 8));
    const std::vector<Hunk> one = {Hunk{0x0102, "b", "r", "i", "a"}};
    EXPECT_EQ(encode(one), std::string("ZPH1\x01\0\0\0"
                                       "\x02\x01\0\0\0\0\0\0"
                                       "\x01\0\0\0b\x01\0\0\0r\x01\0\0\0i\x01\0\0\0a",
                                       36));

    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<Hunk> hunks(rng() % 5);
        for (Hunk& h : hunks) {
            h.position = (static_cast<uint64_t>(rng()) << 32) | rng();
            for (std::string* s : {&h.before, &h.removed, &h.inserted, &h.after}) {
                s->resize(rng() % 40);
                for (char& ch : *s) ch = static_cast<char>(rng());
            }
        }
        const std::optional<std::vector<Hunk>> back = decode(encode(hunks));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, hunks);
    }
}

TEST(TextPatchFormat, RefusesEveryTruncationATrailingByteAndForeignInput) {
    const std::string bytes = encode(sample_hunks());
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(decode(bytes.substr(0, n)).has_value()) << n;
    EXPECT_FALSE(decode(bytes + '\0').has_value());
    EXPECT_FALSE(decode(std::string("ZPH2\0\0\0\0", 8)).has_value());
    EXPECT_FALSE(decode(std::string("ZPH1\0\0\0\0", 8) + "x").has_value());
    // A string length that runs past the end, with the count right.
    std::string cut = std::string("ZPH1") + le32(1) + std::string(8, '\0') + le32(1000) + std::string(12, '\0');
    EXPECT_FALSE(decode(cut).has_value());
}

TEST(TextPatchFormat, AnAbsurdCountIsRefusedBeforeAnythingIsReserved) {
    // 2 hunks of 24 bytes fit in 56 bytes; a count of 3 cannot.
    const std::string two = encode(std::vector<Hunk>{Hunk{}, Hunk{}});
    ASSERT_EQ(two.size(), 56u);
    ASSERT_TRUE(decode(two).has_value());
    std::string three = two;
    three.replace(4, 4, le32(3));
    EXPECT_FALSE(decode(three).has_value());

    const std::string absurd = std::string("ZPH1") + le32(0xFFFFFFFFu) + std::string(64, '\0');
    g_largest_allocation = 0;
    g_track_allocations = true;
    const bool decoded = decode(absurd).has_value();
    g_track_allocations = false;
    EXPECT_FALSE(decoded);
    EXPECT_LT(g_largest_allocation.load(), 4096u);
}

TEST(TextPatchFitsAt, ChecksOrderBoundsAndEveryString) {
    const std::string text = "0123456789";
    struct Case {
        const char* name;
        std::vector<Hunk> hunks;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"no hunks", {}, true},
        {"exact", {Hunk{3, "12", "34", "X", "56"}}, true},
        {"at the end", {Hunk{10, "89", "", "X", ""}}, true},
        {"past the end", {Hunk{11, "", "", "X", ""}}, false},
        {"before longer than the position", {Hunk{1, "01", "", "", ""}}, false},
        {"after runs past the end", {Hunk{8, "", "89", "", "X"}}, false},
        {"before differs", {Hunk{3, "x2", "34", "", ""}}, false},
        {"removed differs", {Hunk{3, "", "35", "", ""}}, false},
        {"after differs", {Hunk{3, "", "34", "", "6"}}, false},
        {"two insertions at one position", {Hunk{4, "", "", "a", ""}, Hunk{4, "", "", "b", ""}}, false},
        {"insertion right after a removal", {Hunk{2, "", "23", "", ""}, Hunk{4, "", "", "b", ""}}, true},
        {"overlapping", {Hunk{2, "", "234", "", ""}, Hunk{4, "", "4", "", ""}}, false},
        {"out of order", {Hunk{6, "", "6", "", ""}, Hunk{2, "", "2", "", ""}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(fits_at(text, c.hunks), c.fits) << c.name;
}

TEST(TextPatchLocate, FindsMovedHunksAndReportsTheMissing) {
    const std::string base = "alpha beta gamma delta epsilon zeta eta theta";
    const std::string target = "alpha BETA gamma delta epsilon zeta ETA theta";
    std::vector<Hunk> hunks = {Hunk{6, "alpha ", "beta", "BETA", " gamma"}, Hunk{36, "zeta ", "eta", "ETA", " theta"}};
    ASSERT_TRUE(fits_at(base, hunks));
    EXPECT_EQ(apply(base, hunks, recorded_positions(hunks)), target);

    // Ten bytes inserted before the first hunk move every hunk ten bytes on.
    const std::string moved = "0123456789" + base;
    LocateResult found = locate(moved, hunks);
    EXPECT_EQ(found.missing, 0u);
    EXPECT_EQ(found.positions, (std::vector<uint64_t>{16, 46}));
    EXPECT_EQ(apply(moved, hunks, found.positions), "0123456789" + target);

    // The second hunk's context no longer occurs after the first hunk.
    const std::string changed = "alpha beta gamma delta epsilon zeta eta omega";
    found = locate(changed, hunks);
    EXPECT_EQ(found.missing, 1u);
    EXPECT_TRUE(found.positions.empty());

    // A hunk that is not found leaves the expectation for the next as it was.
    hunks.insert(hunks.begin() + 1, Hunk{20, "", "nowhere", "", ""});
    found = locate(base, hunks);
    EXPECT_EQ(found.missing, 1u);
    EXPECT_TRUE(found.positions.empty());
}

TEST(TextPatchLocate, EqualDistancesPickTheEarlierOccurrence) {
    // The needle "ab" occurs 3 bytes before and 3 bytes after the target 5.
    const std::string text = "..ab....ab..";
    const std::vector<Hunk> hunks = {Hunk{5, "", "ab", "X", ""}};
    EXPECT_EQ(locate(text, hunks).positions, (std::vector<uint64_t>{2}));
    // One byte nearer after the target wins.
    EXPECT_EQ(locate("..ab...ab..", hunks).positions, (std::vector<uint64_t>{7}));
}

TEST(TextPatchLocate, HunksStayInOrderAndApart) {
    // Both hunks remove "x"; the second may not reuse the first one's byte.
    const std::string text = "x";
    const std::vector<Hunk> hunks = {Hunk{0, "", "x", "1", ""}, Hunk{0, "", "x", "2", ""}};
    const LocateResult found = locate(text, hunks);
    EXPECT_EQ(found.missing, 1u);
    // Two pure insertions at one place land at distinct positions.
    const std::vector<Hunk> inserts = {Hunk{2, "", "", "a", ""}, Hunk{2, "", "", "b", ""}};
    const LocateResult placed = locate("0123", inserts);
    ASSERT_EQ(placed.missing, 0u);
    EXPECT_EQ(placed.positions, (std::vector<uint64_t>{2, 3}));
    EXPECT_EQ(apply("0123", inserts, placed.positions), "01a2b3");
}

TEST(TextPatchApply, CopiesAroundEachHunkAndClampsPositions) {
    const std::vector<Hunk> hunks = {Hunk{1, "", "b", "B", ""}, Hunk{3, "", "d", "DD", ""}};
    EXPECT_EQ(apply("abcde", hunks, std::vector<uint64_t>{1, 3}), "aBcDDe");
    // Fewer positions than hunks: only the positioned hunks apply.
    EXPECT_EQ(apply("abcde", hunks, std::vector<uint64_t>{1}), "aBcde");
    // A position past the end appends.
    EXPECT_EQ(apply("ab", std::vector<Hunk>{Hunk{9, "", "", "!", ""}}, std::vector<uint64_t>{9}), "ab!");
}

}  // namespace
}  // namespace editor::patch
