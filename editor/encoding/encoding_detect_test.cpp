#include "editor/encoding/encoding_detect.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "reference_encoding_detect.h"

namespace editor::encoding {
namespace {

using namespace std::string_literals;

std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The same bytes through both detectors.
struct DetectRow {
    const char* name;
    std::string bytes;
    TextEncoding whole;
    TextEncoding prefix;
};

TEST(Detect, CasesForBothDetectors) {
    const std::string hundred_two_byte = repeat("\xD0\xB6", 100);
    const DetectRow rows[] = {
        {"empty", "", TextEncoding::Utf8, TextEncoding::Utf8},
        {"ascii", "plain text\n", TextEncoding::Utf8, TextEncoding::Utf8},
        {"utf-8 mark then junk", "\xEF\xBB\xBF\xFF\xFE\x00"s, TextEncoding::Utf8Bom, TextEncoding::Utf8Bom},
        {"utf-8 mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8Bom, TextEncoding::Utf8Bom},
        {"utf-16le text", "\xFF\xFE" "a\0b\0"s, TextEncoding::Utf16Le, TextEncoding::Utf16Le},
        {"utf-16be text", "\xFE\xFF" "\0a\0b"s, TextEncoding::Utf16Be, TextEncoding::Utf16Be},
        {"utf-16le mark alone", "\xFF\xFE", TextEncoding::Utf16Le, TextEncoding::Utf16Le},
        // An odd body does not decode; the whole-file census sees two invalid
        // bytes and 'a', and the statistics find 0xFF as windows-1251.
        {"utf-16le mark, odd body", "\xFF\xFE" "a"s, TextEncoding::Windows1251, TextEncoding::Utf16Le},
        // A lone high surrogate fails the whole-file check as well.
        {"utf-16le lone surrogate", "\xFF\xFE\x3D\xD8"s, TextEncoding::Windows1251, TextEncoding::Utf16Le},
        // The whole-file census counts the cut E2 82 as two invalid bytes
        // against one good sequence, and the statistics tie (D0 E2 / E2 82).
        {"utf-8 cut inside three bytes", "ab\xD0\xB6\xE2\x82"s, TextEncoding::Windows1252, TextEncoding::Utf8},
        // A sample may cut its last sequence, so a lone lead byte is no evidence.
        {"one 0xC6", "\xC6", TextEncoding::Windows1251, TextEncoding::Utf8},
        {"100 two-byte + 1 invalid", hundred_two_byte + "\xFF", TextEncoding::Utf8, TextEncoding::Utf8},
        // With two invalid bytes the statistics decide: 0xD0 counts for
        // windows-1251 (100 of them, plus the two 0xFF), 0xB6 for neither.
        {"100 two-byte + 2 invalid", hundred_two_byte + "\xFF\xFF", TextEncoding::Windows1251,
         TextEncoding::Windows1251},
        // high1251 = 6, high866 = 5: 60 > 60 fails, 72 < 50 fails.
        {"tie 6/5", "\xC0\xC1\xC2\xC3\xC4\xC5\x80\x81\x82\x83\x84", TextEncoding::Windows1252,
         TextEncoding::Windows1252},
        {"exact tie", "\xC0\x80", TextEncoding::Windows1252, TextEncoding::Windows1252},
        // "Привет" in windows-1251 and in cp866.
        {"windows-1251 word", "\xCF\xF0\xE8\xE2\xE5\xF2", TextEncoding::Windows1251, TextEncoding::Windows1251},
        {"cp866 word", "\x8F\xE0\xA8\xA2\xA5\xE2", TextEncoding::Cp866, TextEncoding::Cp866},
        {"latin-1 word", "caf\xE9 na\xEFve", TextEncoding::Windows1252, TextEncoding::Windows1252},
        {"valid utf-8 cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", TextEncoding::Utf8, TextEncoding::Utf8},
    };
    for (const DetectRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(detect(row.bytes), row.whole);
        EXPECT_EQ(detect_prefix(row.bytes), row.prefix);
    }
}

TEST(Detect, OneBadSequencePerHundredIsTheLimit) {
    // 200 good sequences tolerate two bad ones, not three.
    const std::string good = repeat("\xE2\x82\xAC", 200);
    EXPECT_EQ(detect(good + "\x80\x80"), TextEncoding::Utf8);
    EXPECT_NE(detect(good + "\x80\x80\x80"), TextEncoding::Utf8);
    // Invalid bytes early in the file are weighed against what follows, not
    // decided on the spot.
    EXPECT_EQ(detect("\xFF" + good), TextEncoding::Utf8);
    EXPECT_EQ(detect("\xFF\xFF" + good + std::string(10000, 'x')), TextEncoding::Utf8);
}

TEST(Detect, StatisticsCountEveryByteOfLongInputs) {
    // Past the 16-byte blocks, the tails are counted as well.
    for (size_t length : {1u, 15u, 16u, 17u, 255u * 16u + 3u, 5000u}) {
        SCOPED_TRACE(length);
        std::string bytes;
        for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
        uint64_t high1251 = 0, high866 = 0;
        for (unsigned char b : bytes) {
            high1251 += b >= 0xC0;
            high866 += (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xEF);
        }
        const detail::CyrillicStatistics stats = detail::cyrillic_statistics(bytes);
        EXPECT_EQ(stats.high1251, high1251);
        EXPECT_EQ(stats.high866, high866);
    }
}

// Random mixtures of ASCII, well-formed sequences of every length, stray
// continuation bytes and cut sequences, long enough for the sixteen-byte
// paths and their carries across blocks, against the step-by-step detector.
TEST(Detect, AgreesWithTheStepByStepRules) {
    const std::string_view pieces[] = {
        "a", " ", "\n", "\xD0\xB6", "\xD1\x8F", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\x80", "\xBF", "\xC0", "\xC2", "\xE2\x82", "\xFF", "\xED\xA0\x80", "\xEE",
    };
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        // Mostly clean text with a few faults, so both answers occur.
        const bool clean_bias = round % 3 != 0;
        std::string bytes;
        const int count = static_cast<int>(rng() % 120);
        for (int k = 0; k < count; ++k) {
            const size_t pick = clean_bias && rng() % 50 != 0 ? rng() % 8 : rng() % std::size(pieces);
            bytes += pieces[pick];
        }
        if (round % 7 == 0) bytes.insert(0, (round % 2) ? "\xFF\xFE" : "\xFE\xFF");
        SCOPED_TRACE(testing::PrintToString(bytes));
        ASSERT_EQ(detect(bytes), zun_test::reference_detect(bytes, false));
        ASSERT_EQ(detect_prefix(bytes), zun_test::reference_detect(bytes, true));
    }
}

}  // namespace
}  // namespace editor::encoding
