#include "editor/buffer/shared_prefix.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fragmented_piece_table.h"

namespace {

using editor::PieceTable;
using editor::shared_prefix;

uint64_t true_common_prefix(const std::string& a, const std::string& b) {
    uint64_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

std::string mixed_text(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"alpha ", "héllo ", "мир ", "שלום ", "😀 ", "日本語 ", "\r\n", "\n", "x"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < size) text += kWords[rng() % 9];
    return text;
}

// One edit at a time on a table of many pieces: the prefix found equals the
// place of the edit exactly, never more than the bytes really shared.
TEST(SharedPrefix, SingleEditsAreFoundExactly) {
    std::mt19937 rng(7);
    PieceTable table = test_support::fragmented_piece_table(mixed_text(4000, 3), 5, 9);
    for (int round = 0; round < 400; ++round) {
        const PieceTable::Snapshot before = table.snapshot();
        const std::string old_text = table.substr(0, table.size());
        const uint64_t pos = rng() % (table.size() + 1);
        if (rng() % 2 == 0 || table.size() < 10) {
            table.insert(pos, std::string(1 + rng() % 4, static_cast<char>('a' + round % 26)));
        } else {
            table.erase(pos, 1 + rng() % 5);
        }
        const std::string new_text = table.substr(0, table.size());
        const auto found = shared_prefix(before.root, table.snapshot().root, UINT64_MAX);
        ASSERT_LE(found.bytes, true_common_prefix(old_text, new_text)) << "round " << round;
        ASSERT_EQ(found.bytes, std::min<uint64_t>(pos, std::min(old_text.size(), new_text.size())))
            << "round " << round;
    }
}

// Several edits between the two trees: still never more than the truth, and
// the limit caps the answer.
TEST(SharedPrefix, ManyEditsStaySoundAndTheLimitHolds) {
    std::mt19937 rng(11);
    PieceTable table = test_support::fragmented_piece_table(mixed_text(3000, 4), 2, 7);
    for (int round = 0; round < 60; ++round) {
        const PieceTable::Snapshot before = table.snapshot();
        const std::string old_text = table.substr(0, table.size());
        uint64_t lowest = UINT64_MAX;
        for (int edit = 0; edit < 5; ++edit) {
            const uint64_t pos = rng() % (table.size() + 1);
            lowest = std::min(lowest, pos);
            if (rng() % 2) {
                table.insert(pos, "é");
            } else {
                table.erase(pos, 2);
            }
        }
        const std::string new_text = table.substr(0, table.size());
        const uint64_t truth = true_common_prefix(old_text, new_text);
        const auto found = shared_prefix(before.root, table.snapshot().root, UINT64_MAX);
        ASSERT_LE(found.bytes, truth);
        ASSERT_GE(found.bytes, std::min<uint64_t>(lowest, truth));
        const auto capped = shared_prefix(before.root, table.snapshot().root, found.bytes / 2);
        ASSERT_EQ(capped.bytes, found.bytes / 2);
    }
}

// Typing at the end of a long table shares every subtree off the copied
// path, and the same tree compares whole.
TEST(SharedPrefix, SharedSubtreesAreSeen) {
    PieceTable table = test_support::fragmented_piece_table(mixed_text(20000, 5), 9, 5);
    const PieceTable::Snapshot before = table.snapshot();
    table.insert(table.size(), "z");
    const auto after_typing = shared_prefix(before.root, table.snapshot().root, UINT64_MAX);
    EXPECT_TRUE(after_typing.shared_node);
    EXPECT_EQ(after_typing.bytes, before.size);

    const auto same = shared_prefix(before.root, before.root, 100);
    EXPECT_TRUE(same.shared_node);
    EXPECT_EQ(same.bytes, 100u);
    EXPECT_EQ(shared_prefix(nullptr, nullptr, 5).bytes, 0u);
    EXPECT_EQ(shared_prefix(nullptr, before.root, 5).bytes, 0u);
}

}  // namespace
