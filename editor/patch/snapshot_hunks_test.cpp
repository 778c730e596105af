#include "editor/patch/snapshot_hunks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace editor {
namespace {

using patch::Hunk;

std::string letters(std::mt19937& rng, size_t n) {
    std::string s(n, 'a');
    for (char& c : s) c = static_cast<char>('a' + rng() % 26);
    return s;
}

uint64_t hunk_bytes(const std::vector<Hunk>& hunks) {
    uint64_t total = 0;
    for (const Hunk& h : hunks) total += h.removed.size() + h.inserted.size();
    return total;
}

TEST(SnapshotHunks, NothingChangedGivesNoHunks) {
    PieceTable table(std::string("hello world"));
    const PieceTable::Snapshot clean = table.snapshot();
    EXPECT_TRUE(snapshot_hunks(table, clean, table.snapshot(), 64).empty());
    EXPECT_EQ(snapshot_change_bytes(table, clean, table.snapshot(), 64), 0u);

    // Inserting and erasing the same bytes lines the original slices up again.
    table.insert(5, "XYZ");
    table.erase(5, 3);
    EXPECT_NE(table.snapshot().root, clean.root);
    EXPECT_TRUE(snapshot_hunks(table, clean, table.snapshot(), 64).empty());
    EXPECT_EQ(snapshot_change_bytes(table, clean, table.snapshot(), 64), 0u);
}

TEST(SnapshotHunks, RetypingAnErasedByteIsStillAChange) {
    PieceTable table(std::string("hello world"));
    const PieceTable::Snapshot clean = table.snapshot();
    table.erase(4, 1);
    table.insert(4, "o");
    const std::vector<Hunk> hunks = snapshot_hunks(table, clean, table.snapshot(), 3);
    EXPECT_EQ(hunks, (std::vector<Hunk>{Hunk{4, "ell", "o", "o", " wo"}}));
    EXPECT_EQ(snapshot_change_bytes(table, clean, table.snapshot(), 3), 2u);
}

TEST(SnapshotHunks, ContextIsCutAtBothEndsOfTheText) {
    PieceTable table(std::string("middle"));
    const PieceTable::Snapshot clean = table.snapshot();
    table.insert(0, "<<");
    table.insert(table.size(), ">>");
    EXPECT_EQ(snapshot_hunks(table, clean, table.snapshot(), 2),
              (std::vector<Hunk>{Hunk{0, "", "", "<<", "mi"}, Hunk{6, "le", "", ">>", ""}}));
    // The edits lie 6 bytes apart: they stay apart up to context 3 and merge
    // from context 4 (6 < 2 x 4), the bytes between them then changing too.
    EXPECT_EQ(snapshot_hunks(table, clean, table.snapshot(), 0).size(), 2u);
    EXPECT_EQ(snapshot_hunks(table, clean, table.snapshot(), 3).size(), 2u);
    EXPECT_EQ(snapshot_change_bytes(table, clean, table.snapshot(), 3), 4u);
    EXPECT_EQ(snapshot_change_bytes(table, clean, table.snapshot(), 4), 16u);
    EXPECT_EQ(snapshot_hunks(table, clean, table.snapshot(), 4),
              (std::vector<Hunk>{Hunk{0, "", "middle", "<<middle>>", ""}}));
}

TEST(SnapshotHunks, EditsCloserThanTwiceTheContextMerge) {
    std::mt19937 rng(3);
    const std::string base = letters(rng, 1000);
    for (const auto& [gap, expected] : std::vector<std::pair<uint64_t, size_t>>{{100, 1}, {127, 1}, {128, 2}, {200, 2}}) {
        PieceTable table{std::string(base)};
        const PieceTable::Snapshot clean = table.snapshot();
        table.insert(300 + gap, "B");
        table.insert(300, "A");
        const std::vector<Hunk> hunks = snapshot_hunks(table, clean, table.snapshot(), 64);
        EXPECT_EQ(hunks.size(), expected) << gap;
        EXPECT_EQ(snapshot_change_bytes(table, clean, table.snapshot(), 64), hunk_bytes(hunks));
        ASSERT_TRUE(patch::fits_at(base, hunks));
        EXPECT_EQ(patch::apply(base, hunks, patch::recorded_positions(hunks)), table.substr(0, table.size()));
    }
}

// Random edits, undos among them: the hunks between the clean and the current
// snapshot rebuild the current text from the clean one at their recorded
// positions, and after locate once unrelated bytes were put in front.
TEST(SnapshotHunks, RandomEditsRoundTripThroughThePatch) {
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        const std::string clean_text = letters(rng, 2000 + rng() % 2000);
        PieceTable table{std::string(clean_text)};
        const PieceTable::Snapshot clean = table.snapshot();
        std::vector<PieceTable::Snapshot> history{clean};
        const int edits = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < edits; ++i) {
            const uint32_t action = rng() % 10;
            if (action < 5) {
                table.insert(rng() % (table.size() + 1), letters(rng, 1 + rng() % 20));
            } else if (action < 9 && table.size() > 0) {
                table.erase(rng() % table.size(), 1 + rng() % 30);
            } else {
                table.restore(history[rng() % history.size()]);
            }
            history.push_back(table.snapshot());
        }
        const std::string current = table.substr(0, table.size());
        const uint64_t context = (round % 3 == 0) ? 0 : 64;
        const std::vector<Hunk> hunks = snapshot_hunks(table, clean, table.snapshot(), context);
        EXPECT_EQ(snapshot_change_bytes(table, clean, table.snapshot(), context), hunk_bytes(hunks));
        ASSERT_TRUE(patch::fits_at(clean_text, hunks)) << round;
        ASSERT_EQ(patch::apply(clean_text, hunks, patch::recorded_positions(hunks)), current) << round;
        ASSERT_EQ(patch::decode(patch::encode(hunks)), hunks);

        if (context == 0) continue;  // without context a needle may be too short to find its place
        const std::string prefix = letters(rng, 1 + rng() % 100);
        const patch::LocateResult found = patch::locate(prefix + clean_text, hunks);
        ASSERT_EQ(found.missing, 0u) << round;
        EXPECT_EQ(patch::apply(prefix + clean_text, hunks, found.positions), prefix + current) << round;
    }
}

TEST(SnapshotHunks, AnEmptyBaseBecomesOneInsertion) {
    PieceTable table;
    const PieceTable::Snapshot clean = table.snapshot();
    table.insert(0, "new text");
    EXPECT_EQ(snapshot_hunks(table, clean, table.snapshot(), 64),
              (std::vector<Hunk>{Hunk{0, "", "", "new text", ""}}));
    // And the reverse: everything removed.
    EXPECT_EQ(snapshot_hunks(table, table.snapshot(), clean, 64),
              (std::vector<Hunk>{Hunk{0, "", "new text", "", ""}}));
}

}  // namespace
}  // namespace editor
