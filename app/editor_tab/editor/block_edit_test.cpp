#include "app/editor_tab/editor/block_edit.h"

#include <QString>

#include <string>

#include <gtest/gtest.h>

#include "editor/buffer/piece_table.h"
#include "block_edit_cases.h"

namespace {

using zun_app::block_edit;
using zun_app::BlockEdit;

std::string utf8(const char16_t* text) { return QString::fromUtf16(text).toStdString(); }

std::string applied(const std::string& text, const BlockEdit& edit) {
    std::string out = text;
    out.replace(edit.start, edit.end - edit.start, edit.text);
    return out;
}

// The page's table: every committed case gives the page's text when the
// document applies the block edit (a refused edit leaves the text as it was).
TEST(BlockEdit, MirrorsThePageOnItsTable) {
    for (const zun_test::BlockEditCase& c : zun_test::kBlockEditCases) {
        if (!c.commit) continue;  // a cancel sends nothing to apply
        const std::string text = utf8(c.text);
        editor::PieceTable table(text);
        const std::optional<BlockEdit> edit = block_edit(table, c.ls, c.le, utf8(c.typed));
        const std::string result = edit ? applied(text, *edit) : text;
        EXPECT_EQ(result, utf8(c.result)) << c.name;
    }
}

// Ranges that do not fit the text give no edit at all.
TEST(BlockEdit, RefusesRangesOutsideTheText) {
    const std::string text = "# Заголовок\n\nабзац\n";  // four lines, the last one empty
    editor::PieceTable table(text);
    struct Case {
        const char* name;
        unsigned ls;
        unsigned le;
        bool fits;
    };
    const Case cases[] = {
        {"ls equal to le", 2, 2, false},
        {"reversed", 3, 2, false},
        {"end past the line count", 2, 5, false},
        {"end at the line count", 2, 4, true},
        {"the first line", 0, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(block_edit(table, c.ls, c.le, "x").has_value(), c.fits) << c.name;
    }
    editor::PieceTable indexing;
    indexing.seed_progressive(text + std::string(64 << 10, 'a'), 4096);
    ASSERT_TRUE(indexing.is_progressive());
    EXPECT_FALSE(block_edit(indexing, 0, 1, "x").has_value()) << "the line index is still being built";
}

// A blank check stops at the first printable byte, and a 200k-byte line of
// right-to-left text is replaced whole.
TEST(BlockEdit, LongLinesAndBlankLinesAroundThem) {
    std::string long_line;
    while (long_line.size() < 200000) long_line += "שלום עולם ";
    const std::string text = "# A\n\n" + long_line + "\n\n \t\n" + long_line + "\n";
    editor::PieceTable table(text);
    const std::optional<BlockEdit> replace = block_edit(table, 2, 3, "קצר");
    ASSERT_TRUE(replace);
    EXPECT_EQ(applied(text, *replace), "# A\n\nקצר\n\n \t\n" + long_line + "\n");
    const std::optional<BlockEdit> remove = block_edit(table, 2, 3, "");
    ASSERT_TRUE(remove);
    EXPECT_EQ(applied(text, *remove), "# A\n\n" + long_line + "\n");
}

}  // namespace
