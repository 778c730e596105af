#include "editor/encoding/binary_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

using namespace std::string_literals;

std::string with_nul_at(size_t size, size_t at) {
    std::string bytes(size, 'x');
    bytes[at] = '\0';
    return bytes;
}

TEST(BinaryGate, NulWithinTheFirst8192Bytes) {
    EXPECT_FALSE(looks_binary(""));
    EXPECT_FALSE(looks_binary("plain text"));
    EXPECT_TRUE(looks_binary("\0"s));
    EXPECT_TRUE(looks_binary(with_nul_at(9000, 0)));
    EXPECT_TRUE(looks_binary(with_nul_at(9000, 8191)));
    EXPECT_FALSE(looks_binary(with_nul_at(9000, 8192)));  // the 8193rd byte is not seen
    EXPECT_TRUE(looks_binary(with_nul_at(8192, 8191)));
}

TEST(BinaryGate, ByteOrderMarks) {
    struct Row {
        std::string bytes;
        bool mark;
    };
    const Row rows[] = {
        {"", false},
        {"\xFF", false},
        {"\xFE", false},
        {"\xFF\xFE", true},
        {"\xFE\xFF", true},
        {"\xEF\xBB\xBF", true},
        {"\xEF\xBB", false},
        {"\xFF\xFE\0\0"s, true},
        {"\0\0\xFE\xFF"s, true},
        {"\0\0\xFE"s, false},
        {"\0\xFE\xFF"s, false},
        {"\xBB\xBF", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(has_text_bom(row.bytes), row.mark) << testing::PrintToString(row.bytes);
    }
}

TEST(BinaryGate, Actions) {
    const std::string utf16_text = "\xFF\xFEh\0i\0"s;
    const std::string utf16_without_mark = "h\0i\0"s;
    const std::string utf32_text = "\0\0\xFE\xFF\0\0\0h"s;
    const std::string nul_first = with_nul_at(100, 0);
    struct Row {
        const char* name;
        bool restoring;
        bool forced;
        bool plugin;
        std::string bytes;
        BinaryGateAction action;
    };
    const Row rows[] = {
        {"empty", false, false, false, "", BinaryGateAction::OpenAsText},
        {"text", true, false, false, "abc", BinaryGateAction::OpenAsText},
        {"utf-16 with mark", false, false, false, utf16_text, BinaryGateAction::OpenAsText},
        {"utf-32 with mark", true, false, false, utf32_text, BinaryGateAction::OpenAsText},
        {"utf-16 without mark", false, false, false, utf16_without_mark, BinaryGateAction::AskUser},
        {"nul first, user", false, false, false, nul_first, BinaryGateAction::AskUser},
        {"nul first, restoring", true, false, false, nul_first, BinaryGateAction::Skip},
        {"nul first, forced", false, true, false, nul_first, BinaryGateAction::OpenAsText},
        {"nul first, forced while restoring", true, true, false, nul_first, BinaryGateAction::OpenAsText},
        {"nul first, plug-in format", true, false, true, nul_first, BinaryGateAction::OpenAsText},
        {"nul past 8192", false, false, false, with_nul_at(8193, 8192), BinaryGateAction::OpenAsText},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(binary_gate_action(row.restoring, row.forced, row.plugin, row.bytes), row.action);
        EXPECT_EQ(should_ask_binary(row.forced, row.plugin, row.bytes), row.action != BinaryGateAction::OpenAsText);
    }
    EXPECT_EQ(static_cast<int>(BinaryGateAction::OpenAsText), 0);
    EXPECT_EQ(static_cast<int>(BinaryGateAction::AskUser), 1);
    EXPECT_EQ(static_cast<int>(BinaryGateAction::Skip), 2);
}

}  // namespace
}  // namespace editor
