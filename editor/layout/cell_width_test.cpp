#include "editor/layout/cell_width.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "editor/layout/cell_width_tables.h"
#include "editor/encoding/utf8_sequence.h"

namespace editor::layout {
namespace {

std::string utf8(std::initializer_list<uint32_t> code_points) {
    std::string out;
    char bytes[4];
    for (uint32_t cp : code_points) out.append(bytes, encoding::detail::write_utf8(cp, bytes));
    return out;
}

TEST(CellWidthTest, Clusters) {
    struct Case {
        const char* name;
        std::string cluster;
        int cells;
    };
    const std::vector<Case> cases = {
        {"letter", "a", 1},
        {"combining acute alone", utf8({0x0301}), 0},
        {"CJK ideograph", utf8({0x4E2D}), 2},
        {"regional-indicator pair", utf8({0x1F1E9, 0x1F1EA}), 2},
        {"smiley with emoji presentation", utf8({0x263A, 0xFE0F}), 2},
        {"watch with text presentation", utf8({0x231A, 0xFE0E}), 1},
        {"keycap base with emoji presentation", utf8({0x0023, 0xFE0F}), 2},
        {"letter with combining acute", utf8({0x0065, 0x0301}), 1},
        {"non-emoji with emoji selector", utf8({0x0041, 0xFE0F}), 1},
        {"wide non-emoji with text selector", utf8({0x4E2D, 0xFE0E}), 2},
        {"selector decides only at the first one", utf8({0x263A, 0x0301, 0xFE0E, 0xFE0F}), 1},
        {"zero-width joiner sequence", utf8({0x1F468, 0x200D, 0x1F469}), 2},
        {"skin-tone modifier", utf8({0x1F44D, 0x1F3FD}), 2},
        {"byte 0xFF", "\xFF", 1},
        {"stray continuation byte", "\x80", 1},
        {"truncated sequence of a wide code point", "\xE4\xB8", 1},
        {"overlong form decodes", "\xC1\x81", 1},
        {"empty view", "", 1},
        {"soft hyphen", utf8({0x00AD}), 0},
        {"zero-width space", utf8({0x200B}), 0},
        {"byte-order mark", utf8({0xFEFF}), 0},
        {"variation selector alone", utf8({0xFE0F}), 0},
        {"Hangul medial vowel", utf8({0x1160}), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(cells_for_cluster(c.cluster), c.cells) << c.name;
}

TEST(CellWidthTest, CodePoints) {
    const std::vector<std::pair<uint32_t, int>> cases = {
        {0x0041, 1},  {0x00AD, 0},  {0x0300, 0},  {0x036F, 0},  {0x0370, 1},  {0x200B, 0},  {0x200F, 0},
        {0x2060, 0},  {0x2064, 0},  {0xFE00, 0},  {0xFE0F, 0},  {0xFEFF, 0},  {0xE0001, 0}, {0xE0020, 0},
        {0xE007F, 0}, {0xE0100, 0}, {0xE01EF, 0}, {0x1160, 1},  {0x11FF, 1},  {0x10FF, 1},  {0x1100, 2},
        {0x115F, 2},  {0x231A, 2},  {0x231B, 2},  {0x2E80, 2},  {0x2E99, 2},  {0x2E9A, 1},  {0xAC00, 2},
        {0xD7A3, 2},  {0xD7A4, 1},  {0xF900, 2},  {0xFAFF, 2},  {0xFF01, 2},  {0xFF60, 2},  {0xFF61, 1},
        {0x1F300, 2}, {0x1F320, 2}, {0x1F1E5, 1}, {0x1F1E6, 2}, {0x1F1FF, 2}, {0x20000, 2}, {0x2FFFD, 2},
        {0x2FFFE, 1}, {0x30000, 2}, {0x3FFFD, 2}, {0x3FFFE, 1}, {0x10FFFF, 1},
    };
    for (auto [cp, cells] : cases) EXPECT_EQ(cells_for(cp), cells) << std::hex << "U+" << cp;
}

template <size_t N>
void expect_sorted_and_merged(const CodePointRange (&table)[N], const char* name) {
    for (size_t k = 0; k < N; ++k) {
        EXPECT_LE(table[k].first, table[k].last) << name << " " << k;
        if (k > 0) {
            EXPECT_GT(table[k].first, table[k - 1].last + 1) << name << " " << k;
        }
    }
}

TEST(CellWidthTest, TablesAreSortedDisjointAndNamed) {
    expect_sorted_and_merged(kZeroRanges, "zero");
    expect_sorted_and_merged(kWideRanges, "wide");
    expect_sorted_and_merged(kEmojiRanges, "emoji");
    EXPECT_GE(std::stod(kCellTablesUnicodeVersion), 16.0);
    EXPECT_EQ(kWideRanges[0].first, 0x1100u);
    EXPECT_EQ(kWideRanges[0].last, 0x115Fu);
    EXPECT_EQ(std::prev(std::end(kWideRanges))->first, 0x30000u);
    EXPECT_EQ(std::prev(std::end(kWideRanges))->last, 0x3FFFDu);
    const std::vector<uint32_t> emoji_start = {0x23, 0x2A, 0x30, 0xA9, 0xAE, 0x203C, 0x2049, 0x2122};
    for (size_t k = 0; k < emoji_start.size(); ++k) EXPECT_EQ(kEmojiRanges[k].first, emoji_start[k]);
    EXPECT_EQ(kEmojiRanges[2].last, 0x39u);
    bool has_regional_indicators = false;
    for (const CodePointRange& r : kEmojiRanges) has_regional_indicators |= r.first <= 0x1F1E6 && r.last >= 0x1F1FF;
    EXPECT_TRUE(has_regional_indicators);
}

}  // namespace
}  // namespace editor::layout
