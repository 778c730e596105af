#include "editor/workspace/index/trigram_collector.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/encoding/utf8_sequence.h"
#include "editor/search/case_fold.h"
#include "editor/search/text_query.h"

namespace editor::cidx {
namespace {

// The distinct trigrams of bytes taken as they are, in first-occurrence order.
std::vector<uint32_t> raw_trigrams(std::string_view bytes) {
    std::vector<uint32_t> out;
    std::unordered_set<uint32_t> seen;
    for (size_t i = 0; i + 3 <= bytes.size(); ++i) {
        const uint32_t t = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        if (seen.insert(t).second) out.push_back(t);
    }
    return out;
}

// The folding, written over the whole text at once: complete sequences of a
// lead byte and its continuation bytes fold their code point in their own
// length, everything else is taken byte by byte.
std::string reference_fold(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const size_t length = b >= 0xC0 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF7 ? 4 : 0;
        if (length == 0) {
            out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++i;
            continue;
        }
        size_t k = 1;
        while (k < length && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
        if (k < length) {
            out.append(s.substr(i, k));
            i += k;
            continue;
        }
        uint32_t cp = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (size_t j = 1; j < length; ++j) cp = cp << 6 | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        const uint32_t f = fold_code_point(cp);
        std::string bytes(length, '\0');
        uint32_t rest = f;
        for (size_t j = length - 1; j > 0; --j, rest >>= 6) bytes[j] = static_cast<char>(0x80 | (rest & 0x3F));
        bytes[0] = static_cast<char>((length == 2 ? 0xC0 : length == 3 ? 0xE0 : 0xF0) | rest);
        out += bytes;
        i += length;
    }
    return out;
}

// The folded bytes the collector pushed for `text`, read back from its
// trigrams: two marker bytes that fold to themselves end the text, so every
// window is distinct.
std::string folded_bytes(TrigramCollector& collector, std::string_view text) {
    std::string input(text);
    input += "\x01\x02";
    const std::vector<uint32_t>& list = collector.collect(input);
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == 0) {
            out.push_back(static_cast<char>(list[i] >> 16));
            out.push_back(static_cast<char>(list[i] >> 8));
        }
        out.push_back(static_cast<char>(list[i]));
    }
    return out.substr(0, out.size() - 2);
}

struct Case {
    const char* name;
    std::string input;
    std::string folded;  // what the collector must see
};

std::vector<Case> edge_cases() {
    return {
        {"empty", "", ""},
        {"two bytes", "ab", ""},
        {"abc", "abc", "abc"},
        {"ABC", "ABC", "abc"},
        {"aBc", "aBc", "abc"},
        {"E acute", "\xC3\x89t\xC3\x89", "\xC3\xA9t\xC3\xA9"},
        {"Zhe", "\xD0\x96\xD0\x96", "\xD0\xB6\xD0\xB6"},
        {"Yo", "x\xD0\x81y", "x\xD1\x91y"},
        {"Sigma", "x\xCE\xA3y", "x\xCF\x83y"},
        {"times unchanged", "x\xC3\x97y", "x\xC3\x97y"},
        {"sharp s unchanged", "x\xC3\x9Fy", "x\xC3\x9Fy"},
        {"U+03A2 unchanged", "x\xCE\xA2y", "x\xCE\xA2y"},
        {"Cyrillic word", "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2",
         "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"Greek word", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},
        {"Hebrew unchanged", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"CJK and emoji unchanged", "\xE6\x97\xA5\xF0\x9F\x98\x80Z", "\xE6\x97\xA5\xF0\x9F\x98\x80z"},
        {"lone continuation", "\x80XY", "\x80xy"},
        {"bytes F8 to FF", "\xF8\xFF" "AB", "\xF8\xFF" "ab"},
        {"lead then ASCII", "\xC3" "AB", "\xC3" "ab"},
        {"lead then lead", "\xC3\xD0\x96z", "\xC3\xD0\xB6z"},
        {"truncated at the end", "AB\xD0", "ab\xD0"},
        {"truncated three-byte", "\xE2\x82" "AB", "\xE2\x82" "ab"},
        {"overlong A", "\xC1\x81zz", "\xC1\xA1zz"},
        {"overlong Zhe in three bytes", "\xE0\x90\x96z", "\xE0\x90\xB6z"},
        {"NUL and line breaks", std::string("A\0B\r\nC", 6), std::string("a\0b\r\nc", 6)},
    };
}

TEST(TrigramCollectorTest, FoldsAndListsEachTrigramOnceInFirstOrder) {
    TrigramCollector collector;
    for (const Case& c : edge_cases()) {
        EXPECT_EQ(collector.collect(c.input), raw_trigrams(c.folded)) << c.name;
    }
    EXPECT_EQ(collector.collect("abcabcabc"), (std::vector<uint32_t>{0x616263, 0x626361, 0x636162}));
}

TEST(TrigramCollectorTest, SequencesSplitBetweenFeedsAreJoined) {
    TrigramCollector collector;
    for (const Case& c : edge_cases()) {
        const std::vector<uint32_t> whole = raw_trigrams(c.folded);
        for (size_t cut = 0; cut <= c.input.size(); ++cut) {
            collector.begin();
            collector.feed(std::string_view(c.input).substr(0, cut));
            collector.feed({});
            collector.feed(std::string_view(c.input).substr(cut));
            EXPECT_EQ(collector.end(), whole) << c.name << " cut at " << cut;
        }
        collector.begin();
        for (const char byte : c.input) collector.feed(std::string_view(&byte, 1));
        EXPECT_EQ(collector.end(), whole) << c.name << " byte by byte";
    }
}

TEST(TrigramCollectorTest, RepeatsAreListedOnceAndTheNextDocumentStartsClean) {
    TrigramCollector collector;
    const std::string repeated(1'000'002, 'q');
    EXPECT_EQ(collector.collect(repeated), std::vector<uint32_t>{0x717171});
    EXPECT_EQ(collector.collect("qqq"), std::vector<uint32_t>{0x717171});

}

TEST(TrigramCollectorTest, MixedTextInRandomPiecesMatchesTheWholeTextFolding) {
    // Documents of 200k bytes and more on one line, mixing ASCII of both
    // cases, Cyrillic and Greek capitals, CJK, emoji and stray bytes; each is
    // fed in random pieces, one after another through the same collector.
    const std::vector<std::string> tokens = {
        "Hello", "WORLD", " ", "\n", "\r\n", "\xD0\x96", "\xD0\xB6", "\xD0\x81", "\xCE\xA3", "\xC3\x89",
        "\xC3\x97", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\x80", "\xC3", "\xE2\x82", "\xFF", "\xD7\xA9",
        "\tstatic int Probe_Device(struct PCI_DEV *Dev) { return -EINVAL; } // The Quick Brown Fox @[`{\n"};
    std::mt19937 rng(11);
    TrigramCollector collector;
    for (int doc = 0; doc < 6; ++doc) {
        std::string text;
        while (text.size() < 200'000) {
            if (rng() % 4 == 0) {
                text.push_back(static_cast<char>(rng() & 0xFF));
            } else {
                text += tokens[rng() % tokens.size()];
            }
        }
        collector.begin();
        for (size_t pos = 0; pos < text.size();) {
            // Tiny pieces for half the documents, long ones for the others.
            const size_t n = std::min<size_t>(text.size() - pos, doc % 2 == 0 ? rng() % 7 : rng() % 100'000);
            collector.feed(std::string_view(text).substr(pos, n));
            pos += n;
        }
        EXPECT_EQ(collector.end(), raw_trigrams(reference_fold(text))) << doc;
    }
}

TEST(TrigramCollectorTest, FoldTableAgreesWithCaseInsensitiveSearch) {
    TrigramCollector collector;
    std::vector<uint32_t> folded_by_collector;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp == 1 || cp == 2) continue;  // the marker bytes
        char bytes[4];
        const size_t n = encoding::detail::write_utf8(cp, bytes);
        const std::string text(bytes, n);
        const std::string seen = folded_bytes(collector, text);
        if (seen != text) folded_by_collector.push_back(cp);
        const uint32_t target = fold_code_point(cp);
        char folded[4];
        const size_t m = encoding::detail::write_utf8(target, folded);
        ASSERT_EQ(seen, std::string(folded, m)) << std::hex << cp;
    }
    std::vector<uint32_t> folded_by_search;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp != 1 && cp != 2 && fold_code_point(cp) != cp) folded_by_search.push_back(cp);
    }
    EXPECT_EQ(folded_by_collector, folded_by_search);
    EXPECT_EQ(folded_by_collector.size(), 26u + 30u + 16u + 32u + 24u);

    // Each such letter and its fold match each other when case is ignored.
    for (const uint32_t cp : folded_by_collector) {
        char a[4], b[4];
        const std::string capital(a, encoding::detail::write_utf8(cp, a));
        const std::string small(b, encoding::detail::write_utf8(fold_code_point(cp), b));
        EXPECT_EQ(TextQuery(capital, SearchOptions{}).find_all(small).size(), 1u) << std::hex << cp;
        EXPECT_EQ(TextQuery(small, SearchOptions{}).find_all(capital).size(), 1u) << std::hex << cp;
    }
}

}  // namespace
}  // namespace editor::cidx
