#include "app/text_view/measure/qt_grapheme_segmenter.h"

#include <gtest/gtest.h>

namespace zun_app {
namespace {

using editor::layout::GraphemeInfo;

struct Cluster {
    uint64_t offset;
    uint64_t length;
    bool break_after;
    bool operator==(const Cluster&) const = default;
};

std::vector<Cluster> segment(std::string_view text) {
    std::vector<GraphemeInfo> raw;
    QtGraphemeSegmenter().segment(text, raw);
    std::vector<Cluster> out;
    for (const GraphemeInfo& g : raw) out.push_back({g.offset, g.length, g.break_after});
    return out;
}

std::string describe(const std::vector<Cluster>& clusters) {
    std::string out;
    for (const Cluster& c : clusters)
        out += "(" + std::to_string(c.offset) + "," + std::to_string(c.length) + (c.break_after ? ",b)" : ")");
    return out;
}

TEST(QtGraphemeSegmenter, ClustersAndBreakOpportunities) {
    struct Row {
        const char* what;
        std::string text;
        std::vector<Cluster> expected;
    };
    const Row rows[] = {
        {"empty", "", {}},
        {"letters", "ab", {{0, 1, false}, {1, 1, false}}},
        {"a break after a space", "a b", {{0, 1, false}, {1, 1, true}, {2, 1, false}}},
        {"a trailing space has none", "a ", {{0, 1, false}, {1, 1, false}}},
        {"combining acute joins its base", "e\xCC\x81x", {{0, 3, false}, {3, 1, false}}},
        {"ideographs break between each other", "\xE4\xB8\xAD\xE6\x96\x87", {{0, 3, true}, {3, 3, false}}},
        {"invalid byte", "\xFF", {{0, 1, false}}},
        {"invalid bytes among letters", "a\xFF\xFE", {{0, 1, false}, {1, 1, false}, {2, 1, false}}},
        {"truncated sequence", "\xE4\xB8", {{0, 1, false}, {1, 1, false}}},
        {"encoded surrogate", "\xED\xA0\x80", {{0, 1, false}, {1, 1, false}, {2, 1, false}}},
        {"code point above U+10FFFF", "\xF4\x90\x80\x80", {{0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 1, false}}},
        {"surrogate pair", "\xF0\x9F\x98\x80", {{0, 4, false}}},
        {"emoji with a skin-tone modifier", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx", {{0, 8, true}, {8, 1, false}}},
        {"zero-width joiner sequence",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",
         {{0, 18, false}}},
        {"regional-indicator pair", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", {{0, 8, false}}},
        {"CR LF is one cluster", "a\r\nb", {{0, 1, false}, {1, 2, true}, {3, 1, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(describe(segment(row.text)), describe(row.expected));
    }
}

TEST(QtGraphemeSegmenter, AppendsAndCoversEveryByte) {
    std::string text;
    for (int i = 0; i < 256; ++i) text.push_back(char(i));
    text += "\xF0\x9F\x91\x8D \xE4\xB8\xAD\xCC\x81";
    std::vector<GraphemeInfo> out(1);  // existing entries are kept
    QtGraphemeSegmenter().segment(text, out);
    ASSERT_GT(out.size(), 1u);
    uint64_t at = 0;
    for (size_t k = 1; k < out.size(); ++k) {
        EXPECT_EQ(out[k].offset, at);
        EXPECT_GT(out[k].length, 0u);
        at += out[k].length;
    }
    EXPECT_EQ(at, text.size());
    EXPECT_FALSE(out.back().break_after);
}

// All-ASCII text takes a shorter road than text with other characters. After
// "a" and after "\u00E9" (both letters) every ASCII pair must segment the
// same, and ASCII graphemes depend on pairs only.
TEST(QtGraphemeSegmenter, AsciiTextSegmentsAsTheGeneralRoadDoes) {
    for (int a = 0; a < 128; ++a) {
        for (int b = 0; b < 128; ++b) {
            const std::string pair{char(a), char(b)};
            std::vector<Cluster> ascii = segment("a" + pair);
            std::vector<Cluster> general = segment("\xC3\xA9" + pair);
            ASSERT_EQ(ascii.size(), general.size()) << a << " " << b;
            for (size_t k = 1; k < general.size(); ++k) general[k].offset -= 1;
            general[0].length = 1;
            ASSERT_EQ(describe(ascii), describe(general)) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace zun_app
