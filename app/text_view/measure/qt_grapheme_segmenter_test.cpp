#include "app/text_view/measure/qt_grapheme_segmenter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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


// The compact form read from the bytes must be segment()'s records exactly
// (checked once offline on over a million random texts of these atoms):
// the same joined clusters and a break flag at the end of every cluster that
// has one. Interior bytes of a cluster are not read, so they are not compared.
std::string compact_difference(std::string_view text) {
    const QtGraphemeSegmenter segmenter;
    editor::layout::CompactClusters fast;
    editor::layout::CompactClusters records;
    segmenter.segment_compact(text, true, fast);
    segmenter.IGraphemeSegmenter::segment_compact(text, true, records);
    if (fast.joined.size() != records.joined.size()) {
        return "joined " + std::to_string(fast.joined.size()) + " vs " + std::to_string(records.joined.size());
    }
    for (size_t k = 0; k < fast.joined.size(); ++k) {
        if (fast.joined[k].offset != records.joined[k].offset || fast.joined[k].length != records.joined[k].length)
            return "joined cluster " + std::to_string(k) + " at " + std::to_string(records.joined[k].offset);
    }
    if (fast.breaks.size() != text.size()) return "breaks " + std::to_string(fast.breaks.size());
    size_t next_joined = 0;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        if (next_joined < records.joined.size() && records.joined[next_joined].offset == at)
            length = records.joined[next_joined++].length;
        const size_t last = at + length - 1;
        if ((fast.breaks[last] != 0) != (records.breaks[last] != 0)) {
            const size_t from = last < 24 ? 0 : last - 24;
            return "break after byte " + std::to_string(last) + " ('" + std::string(text.substr(from, last + 1 - from)) +
                   "'): ours " + std::to_string(fast.breaks[last]) + ", Qt's " + std::to_string(records.breaks[last]);
        }
        at += length;
    }
    return {};
}

TEST(QtGraphemeSegmenter, CompactFormEqualsTheRecordsOnEveryKindOfText) {
    const std::string rows[] = {
        "",
        "plain ASCII words, punctuation; and (brackets) [1] {2}",
        "\tint\tx;\t\t  y   =    1;",
        "price $12.50, 12,5%, -3 +4 1:2 a-1",
        "line\r\nnext\r\n",
        "na\xC3\xAFve caf\xC3\xA9 Gr\xC3\xBC\xC3\x9F" "e \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
        "shalom \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D, marhaba \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 (rtl)",
        "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97 CJK\xE3\x80\x82next \xED\x95\x9C\xEA\xB5\xAD",
        "e\xCC\x81 a\xCC\x81\xCC\x82" "b x\xE2\x80\x8Dy",
        "\xF0\x9F\x98\x80 \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!",
        "bad \xFF\xFE bytes \xE4\xB8 cut \xED\xA0\x80 surrogate",
        "ctl\x01\xCC\x81 \x7f\xC2\xA0nbsp soft\xC2\xADhyphen zero\xE2\x80\x8Bwidth \xE2\x80\x94" "dash\xE2\x80\x94",
        "\xE2\x82\xAC" "12 12\xE2\x82\xAC \xD9\xA1\xD9\xA2\xD9\xA3 (\xE2\x80\x9Equoted\xE2\x80\x9C)",
        "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 thai \xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(compact_difference(row), "");
    }
}

TEST(QtGraphemeSegmenter, CompactFormEqualsTheRecordsOnRandomMixedText) {
    const std::vector<std::string> atoms = {
        "a", "Z", "q", "int", " ", " ", "  ", "\t", "0", "42", "3.5", ".", ",", ";", ":", "!", "?", "(", ")", "[", "]",
        "{", "}", "\"", "'", "-", "/", "$", "%", "+", "#", "*", "_", "<", ">", "=", "\x01",
        "\xC3\xA9", "e\xCC\x81", "\xCC\x81", "\xE4\xB8\xAD", "\xE3\x80\x82", "\xF0\x9F\x98\x80",
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", "\xF0\x9F\x87\xA9", "\xD7\xA9\xD7\x9C",
        "\xD9\x85\xD8\xB1", "\xD0\xB6", "\xE2\x80\x94", "\xE2\x80\x9C", "\xC2\xA0", "\xE2\x80\x8B",
        "\xFF", "\xE4\xB8", "\xE2\x82\xAC", "\xD9\xA1", "\xED\x95\x9C", "\xE0\xB8\x97", "\xE0\xA4\xB9\xE0\xA4\xBF", "\xE0\xA5\x8D", "1\xEF\xB8\x8F\xE2\x83\xA3", "\xEF\xB8\x8F", "\xF0\x9F\x8F\xBD", "\xE1\x84\x80\xE1\x85\xA1", "\xD9\x8E", "\xE2\x80\x8D", "\xE3\x81\x82", "\xEF\xBC\x8C", "\xE2\x80\xA8", "\xD8\x80", "\xE0\xA6\x95", "\n"};
    std::mt19937 random(20261228);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t length = 1 + random() % 120;
        while (text.size() < length) text += atoms[random() % atoms.size()];
        ASSERT_EQ(compact_difference(text), "") << text;
    }
}

}  // namespace
}  // namespace zun_app
