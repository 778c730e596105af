// A frozen text reads the pieces of its moment whatever its table does
// afterwards: a mapped original let go of and unmapped, edits, a new load.
#include "app/save_pipeline/frozen_text.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/buffer/piece_table.h"
#include "scratch_dir.h"

namespace {

using zun_app::FrozenText;

TEST(FrozenTextTest, TheTextOfItsMomentOutlivesTheTablesMappingEditsAndLoads) {
    ScratchDir dir;
    std::string text;
    while (text.size() < (6u << 20)) text += "línea con ñ, 中文 и кириллица\tand a tab 🙂\r\n";
    const auto mapped = dir.write("mapped.txt", text);
    const auto other = dir.write("other.txt", "something else entirely\n");

    editor::PieceTable table;
    ASSERT_TRUE(table.load_from_file(mapped, 4u << 20));
    ASSERT_TRUE(table.is_mapped());
    ASSERT_TRUE(table.finalize_lines());
    table.insert(0, "→ ");
    table.insert(table.size(), "\nend ✓");
    const std::string expected = "→ " + text + "\nend ✓";
    const std::shared_ptr<const FrozenText> frozen = FrozenText::take(table);
    ASSERT_EQ(frozen->size(), expected.size());

    // The table moves on: more edits (the added buffer grows and moves), its
    // mapping copied into memory and unmapped, then another file loaded.
    for (int i = 0; i < 2000; ++i) table.insert(table.size() / 2, std::string(512, 'x'));
    ASSERT_TRUE(table.release_mmap_to_owned(64u << 20));
    ASSERT_TRUE(table.load_from_file(other, 4u << 20));

    EXPECT_EQ(frozen->whole(), expected);
    std::string walked;
    ASSERT_TRUE(frozen->for_each_chunk([&walked](std::string_view slice) {
        walked.append(slice);
        return true;
    }));
    EXPECT_EQ(walked, expected);
    EXPECT_FALSE(frozen->changed_on_disk());
    // Stopping early is no failure.
    int slices = 0;
    EXPECT_TRUE(frozen->for_each_chunk([&slices](std::string_view) { return ++slices < 2; }));
    EXPECT_EQ(slices, 2);
}

// The mapped file cut underneath: the frozen text says so and its read fails
// instead of killing the process.
TEST(FrozenTextTest, AMappedFileCutUnderneathFailsTheReadAndSaysItChanged) {
    ScratchDir dir;
    const std::string text(8u << 20, 'z');
    const auto mapped = dir.write("cut.txt", text);
    editor::PieceTable table;
    ASSERT_TRUE(table.load_from_file(mapped, 4u << 20));
    const std::shared_ptr<const FrozenText> frozen = FrozenText::take(table);
    std::filesystem::resize_file(mapped, 4096);
    EXPECT_TRUE(frozen->changed_on_disk());
    EXPECT_FALSE(frozen->whole().has_value());
}

}  // namespace
