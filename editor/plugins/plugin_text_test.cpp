#include "editor/plugins/plugin_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace editor {
namespace {

TEST(PluginText, ReadsStopAtTheFieldSizeWhenNoNulComes) {
    EditorVcsPeek peek{};
    std::memcpy(peek.revision, "0123456789abcdef", 16);  // all 16 bytes used, no NUL
    EXPECT_EQ(bounded_text(peek.revision), "0123456789abcdef");
    std::memcpy(peek.revision, "abc\0garbage", 11);
    EXPECT_EQ(bounded_text(peek.revision), "abc");

    char branch[] = {'m', 'a', 'i', 'n', 'X', 'Y'};  // no NUL anywhere
    EditorBuffer buffer{reinterpret_cast<unsigned char*>(branch), 4, sizeof branch, nullptr};
    EXPECT_EQ(buffer_text(buffer), "main");
    char named[] = "dev\0";
    buffer = EditorBuffer{reinterpret_cast<unsigned char*>(named), 5, 5, nullptr};
    EXPECT_EQ(buffer_text(buffer), "dev");
    EXPECT_EQ(buffer_text(EditorBuffer{}), "");
    EXPECT_EQ(descriptor_text(nullptr), "");

    std::string unterminated(kMaxDescriptorText + 100, 'x');  // no NUL within the bound
    EXPECT_EQ(descriptor_text(unterminated.c_str()).size(), kMaxDescriptorText);
}

TEST(PluginText, ListsAreSearchedExactlyAndBounded) {
    const char* const list[] = {"csv", "Tsv", "", nullptr};
    EXPECT_TRUE(list_contains(list, "csv"));
    EXPECT_TRUE(list_contains(list, ""));
    EXPECT_FALSE(list_contains(list, "tsv"));
    EXPECT_FALSE(list_contains(list, "cs"));
    EXPECT_FALSE(list_contains(nullptr, "csv"));

    // A list whose terminator is missing is read no further than the bound.
    std::vector<const char*> endless(kMaxDescriptorListEntries + 1, "a");
    endless.back() = "late";
    EXPECT_FALSE(list_contains(endless.data(), "late"));
}

}  // namespace
}  // namespace editor
