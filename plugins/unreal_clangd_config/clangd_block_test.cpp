#include "clangd_block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ue::CompileModel sample_model() {
    ue::CompileModel model;
    model.include_dirs = {"C:\\UE\\Engine\\Source", "\\p\\Source\\Game's"};
    model.flags = {"/std:c++20", "/permissive-"};
    model.definitions_header = "/p\\Intermediate\\Definitions.Game.h";
    model.ok = true;
    return model;
}

TEST(ClangdBlockTest, TheBlockListsTheArgumentsInOrderAsQuotedItems) {
    EXPECT_EQ(ue::render_block(sample_model(), 1700000000123456789ull),
              "# BEGIN zun-ue (generated; stamp=1700000000123456789) \xE2\x80\x94 do not edit\n"
              "---\n"
              "CompileFlags:\n"
              "  Compiler: clang-cl\n"
              "  Add:\n"
              "    - '-ferror-limit=0'\n"
              "    - '/std:c++20'\n"
              "    - '/permissive-'\n"
              "    - '/FI/p/Intermediate/Definitions.Game.h'\n"
              "    - '/IC:/UE/Engine/Source'\n"
              "    - '/I/p/Source/Game''s'\n"
              "# END zun-ue\n");
    ue::CompileModel bare;
    bare.include_dirs = {"C:\\I"};
    EXPECT_EQ(ue::render_block(bare, 0),
              "# BEGIN zun-ue (generated; stamp=0) \xE2\x80\x94 do not edit\n---\nCompileFlags:\n"
              "  Compiler: clang-cl\n  Add:\n    - '-ferror-limit=0'\n    - '/IC:/I'\n# END zun-ue\n");
}

TEST(ClangdBlockTest, MergingKeepsEveryLineOfTheUsers) {
    const std::string block = "# BEGIN zun-ue (generated; stamp=7) — do not edit\n---\n# END zun-ue\n";
    const std::string old_block = "# BEGIN zun-ue (generated; stamp=1) — do not edit\nold\n# END zun-ue";
    struct Case {
        const char* what;
        std::string old_text;
        std::string merged;
    };
    const Case cases[] = {
        {"no file yet", "", block},
        {"user text without a final LF", "Index:\n  Background: Skip", "Index:\n  Background: Skip\n\n" + block},
        {"user text with a final LF", "Index: {}\n", "Index: {}\n\n" + block},
        {"the block between user text", "# mine\n" + old_block + "\n---\nDiagnostics: {}\n",
         "# mine\n" + block + "---\nDiagnostics: {}\n"},
        {"the end marker at the end of the file", "above\n" + old_block, "above\n" + block},
        {"a second block later is left alone", old_block + "\nmid\n" + old_block + "\n",
         block + "mid\n" + old_block + "\n"},
        {"the marker inside a comment is user text", "x: 1  # BEGIN zun-ue (generated; stamp=3)\n",
         "x: 1  # BEGIN zun-ue (generated; stamp=3)\n\n" + block},
        {"the marker without its stamp is user text", "# BEGIN zun-ue notes\n",
         "# BEGIN zun-ue notes\n\n" + block},
        {"CR LF user text", "If:\r\n  PathMatch: .*\\.h\r\n", "If:\r\n  PathMatch: .*\\.h\r\n\n" + block},
    };
    for (const Case& c : cases) {
        const auto merged = ue::merge_block(c.old_text, block);
        ASSERT_TRUE(merged) << c.what;
        EXPECT_EQ(*merged, c.merged) << c.what;
    }
}

TEST(ClangdBlockTest, ABeginLineWithoutAnEndIsNotMerged) {
    EXPECT_FALSE(ue::merge_block("user\n# BEGIN zun-ue (generated; stamp=1) — do not edit\nmore user lines\n", "b"));
}

TEST(ClangdBlockTest, TheStampIsReadFromTheBeginLine) {
    struct Case {
        const char* text;
        uint64_t stamp;
    };
    const Case cases[] = {
        {"# BEGIN zun-ue (generated; stamp=1700000000123456789) — do not edit\n", 1700000000123456789ull},
        {"a\n# BEGIN zun-ue (generated; stamp=42)", 42},
        {"# BEGIN zun-ue (generated; stamp=) — do not edit\n", 0},
        {"# BEGIN zun-ue (generated; stamp=x1)\n", 0},
        {"no block\n", 0},
        {"#  # BEGIN zun-ue (generated; stamp=9)\n", 0},
        {"# BEGIN zun-ue (generated; stamp=99999999999999999999999)\n", 0},
        {"# BEGIN zun-ue (generated; stamp=18446744073709551615)\n", 18446744073709551615ull},
    };
    for (const Case& c : cases) EXPECT_EQ(ue::extract_stamp(c.text), c.stamp) << c.text;
}

}  // namespace
