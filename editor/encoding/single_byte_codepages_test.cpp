#include "editor/encoding/single_byte_codepages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "editor/encoding/codepage_reverse.h"
#include "editor/encoding/encoder.h"
#include "editor/encoding/encoding_decode.h"
#include "editor/encoding/utf8_sequence.h"

namespace editor::encoding {
namespace {

constexpr TextEncoding kSingleByte[] = {TextEncoding::Windows1251, TextEncoding::Cp866,
                                        TextEncoding::Windows1252};

std::string all_bytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST(SingleByteCodepages, EveryByteDecodesAndEncodesBackToItself) {
    const std::string bytes = all_bytes();
    for (TextEncoding encoding : kSingleByte) {
        SCOPED_TRACE(std::string(to_id(encoding)));
        const auto text = decode(bytes, encoding);
        ASSERT_TRUE(text.has_value());
        Encoder encoder{encoding};
        std::string back;
        ASSERT_TRUE(encoder.feed(*text, back));
        ASSERT_TRUE(encoder.finish(back));
        EXPECT_EQ(back, bytes);

        // Byte by byte as well, so that each byte's own form is checked.
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const auto decoded = decode(one, encoding);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(find_unmappable(*decoded, encoding), std::nullopt) << b;
        }
    }
}

// Long inputs go through the block paths (ASCII blocks, the length count);
// random bytes with ASCII runs put every kind of byte at every position.
TEST(SingleByteCodepages, LongInputsDecodeByteForByte) {
    std::mt19937 rng(7);
    for (TextEncoding encoding : kSingleByte) {
        SCOPED_TRACE(std::string(to_id(encoding)));
        const detail::CodePageTable& table = *detail::single_byte_table(encoding);
        for (int round = 0; round < 20; ++round) {
            std::string bytes;
            const size_t length = rng() % 3000;
            while (bytes.size() < length) {
                if (rng() % 4 == 0) {
                    bytes.append(rng() % 40, static_cast<char>('a' + rng() % 26));
                } else {
                    bytes.push_back(static_cast<char>(rng() % 256));
                }
            }
            std::string expected;
            for (unsigned char b : bytes) {
                char utf8[4];
                expected.append(utf8, detail::write_utf8(table[b], utf8));
            }
            const auto text = decode(bytes, encoding);
            ASSERT_TRUE(text.has_value());
            ASSERT_EQ(*text, expected);
            std::string back;
            Encoder encoder{encoding};
            ASSERT_TRUE(encoder.feed(*text, back) && encoder.finish(back));
            ASSERT_EQ(back, bytes);
        }
    }
}

TEST(SingleByteCodepages, TablesAreAsciiBelow0x80AndHoldNoCodePointTwice) {
    for (TextEncoding encoding : kSingleByte) {
        SCOPED_TRACE(std::string(to_id(encoding)));
        const detail::CodePageTable& table = *detail::single_byte_table(encoding);
        for (uint32_t b = 0; b < 0x80; ++b) EXPECT_EQ(table[b], b);
        std::set<uint32_t> seen(table.begin(), table.end());
        EXPECT_EQ(seen.size(), 256u);

        const detail::ReverseTable& reverse = *detail::reverse_for(encoding);
        for (size_t i = 1; i < reverse.size(); ++i) {
            EXPECT_LT(reverse[i - 1].code_point, reverse[i].code_point);
        }
        for (uint32_t b = 0; b < 256; ++b) EXPECT_EQ(detail::reverse_lookup(reverse, table[b]), b);

        // The direct index and the sorted table give the same answers.
        const detail::ReverseIndex& index = *detail::reverse_index_for(encoding);
        for (char32_t cp = 0; cp < 0x2600; ++cp) {
            ASSERT_EQ(detail::reverse_lookup(index, cp), detail::reverse_lookup(reverse, cp)) << uint32_t(cp);
        }
        EXPECT_EQ(detail::reverse_lookup(index, 0x10FFFF), std::nullopt);
    }
    EXPECT_EQ(detail::single_byte_table(TextEncoding::Utf8), nullptr);
    EXPECT_EQ(detail::reverse_for(TextEncoding::Utf16Le), nullptr);
    EXPECT_EQ(detail::reverse_for(static_cast<TextEncoding>(7)), nullptr);
}

// Known points of the published code pages, undefined vendor bytes included.
TEST(SingleByteCodepages, PublishedCodePoints) {
    struct Row {
        TextEncoding encoding;
        uint8_t byte;
        uint32_t code_point;
    };
    const Row rows[] = {
        {TextEncoding::Windows1251, 0x88, 0x20AC},  // euro sign
        {TextEncoding::Windows1251, 0x98, 0x0098},  // undefined: C1 control
        {TextEncoding::Windows1251, 0xA8, 0x0401},  // Ё
        {TextEncoding::Windows1251, 0xC0, 0x0410},  // А
        {TextEncoding::Windows1251, 0xFF, 0x044F},  // я
        {TextEncoding::Cp866, 0x80, 0x0410},        // А
        {TextEncoding::Cp866, 0xAF, 0x043F},        // п
        {TextEncoding::Cp866, 0xE0, 0x0440},        // р
        {TextEncoding::Cp866, 0xF0, 0x0401},        // Ё
        {TextEncoding::Cp866, 0xB0, 0x2591},        // light shade
        {TextEncoding::Cp866, 0xFF, 0x00A0},        // no-break space
        {TextEncoding::Windows1252, 0x80, 0x20AC},
        {TextEncoding::Windows1252, 0x81, 0x0081},
        {TextEncoding::Windows1252, 0x8D, 0x008D},
        {TextEncoding::Windows1252, 0x8F, 0x008F},
        {TextEncoding::Windows1252, 0x90, 0x0090},
        {TextEncoding::Windows1252, 0x9D, 0x009D},
        {TextEncoding::Windows1252, 0x9F, 0x0178},  // Ÿ
        {TextEncoding::Windows1252, 0xE9, 0x00E9},  // é
    };
    for (const Row& row : rows) {
        const uint32_t got = (*detail::single_byte_table(row.encoding))[row.byte];
        EXPECT_EQ(got, row.code_point) << to_id(row.encoding) << " byte " << int(row.byte);
    }
    std::printf("cp1251 0x98 -> U+%04X\n", detail::cp1251_table()[0x98]);
}

}  // namespace
}  // namespace editor::encoding
