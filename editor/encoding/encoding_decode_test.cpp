#include "editor/encoding/encoding_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/encoding/encoder.h"

namespace editor::encoding {
namespace {

using namespace std::string_literals;

const TextEncoding kUnknown = static_cast<TextEncoding>(7);

TEST(Decode, Cases) {
    struct Row {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::string text;
    };
    const Row rows[] = {
        {"empty utf-8", "", TextEncoding::Utf8, ""},
        {"utf-8 keeps invalid bytes", "a\xFF\xC3", TextEncoding::Utf8, "a\xFF\xC3"},
        {"forced utf-8 keeps a mark as text", "\xEF\xBB\xBFx", TextEncoding::Utf8, "\xEF\xBB\xBFx"},
        {"utf-8-bom strips its mark", "\xEF\xBB\xBFx\xFF", TextEncoding::Utf8Bom, "x\xFF"},
        {"utf-8-bom mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8Bom, ""},
        {"utf-16le mark alone", "\xFF\xFE", TextEncoding::Utf16Le, ""},
        {"utf-16le ascii", "\xFF\xFEh\0i\0"s, TextEncoding::Utf16Le, "hi"},
        {"utf-16be ascii", "\xFE\xFF\0h\0i"s, TextEncoding::Utf16Be, "hi"},
        {"utf-16le two and three bytes", "\xFF\xFE\x36\x04\xAC\x20"s, TextEncoding::Utf16Le, "\xD0\xB6\xE2\x82\xAC"},
        {"utf-16le surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, TextEncoding::Utf16Le, "\xF0\x9F\x98\x80"},
        {"utf-16be surrogate pair", "\xFE\xFF\xD8\x3D\xDE\x00"s, TextEncoding::Utf16Be, "\xF0\x9F\x98\x80"},
        {"utf-16le nul and U+FFFF", "\xFF\xFE\0\0\xFF\xFF"s, TextEncoding::Utf16Le, "\0\xEF\xBF\xBF"s},
        {"windows-1251", "\xCF\xF0\xE8\x88", TextEncoding::Windows1251, "\xD0\x9F\xD1\x80\xD0\xB8\xE2\x82\xAC"},
        {"cp866", "\x8F\xE0\xA8 \xB0", TextEncoding::Cp866, "\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x96\x91"},
        {"windows-1252", "caf\xE9 \x80\x81", TextEncoding::Windows1252, "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81"},
        {"single-byte does not strip a mark", "\xEF\xBB\xBF", TextEncoding::Windows1252,
         "\xC3\xAF\xC2\xBB\xC2\xBF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out = "old";
        ASSERT_TRUE(decode_into(row.bytes, row.encoding, out));
        EXPECT_EQ(out, row.text);
        EXPECT_EQ(decode(row.bytes, row.encoding), row.text);
    }
}

TEST(Decode, FailuresLeaveTheOutputAsTheyShould) {
    struct Row {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        bool output_untouched;  // else emptied
    };
    const Row rows[] = {
        {"unknown encoding", "abc", kUnknown, true},
        {"unknown encoding, large value", "abc", static_cast<TextEncoding>(0x80000000u), true},
        {"utf-8-bom without its mark", "abc", TextEncoding::Utf8Bom, true},
        {"utf-8-bom, short", "\xEF\xBB", TextEncoding::Utf8Bom, true},
        {"empty utf-16le", "", TextEncoding::Utf16Le, true},
        {"utf-16le without its mark", "h\0i\0"s, TextEncoding::Utf16Le, true},
        {"utf-16le given the be mark", "\xFE\xFF\0h"s, TextEncoding::Utf16Le, true},
        {"utf-16be without its mark", "\0h"s, TextEncoding::Utf16Be, true},
        {"utf-16le odd body", "\xFF\xFEh\0i"s, TextEncoding::Utf16Le, true},
        {"lone low surrogate", "\xFF\xFE\x00\xDE"s, TextEncoding::Utf16Le, false},
        {"high surrogate in the last unit", "\xFF\xFEh\0\x3D\xD8"s, TextEncoding::Utf16Le, false},
        {"high surrogate before a non-surrogate", "\xFF\xFE\x3D\xD8h\0"s, TextEncoding::Utf16Le, false},
        {"two high surrogates", "\xFF\xFE\x3D\xD8\x3D\xD8\x00\xDE"s, TextEncoding::Utf16Le, false},
        {"lone surrogate after an ascii block", "\xFE\xFF" + std::string("\0a", 2) + std::string(16, '\0') +
                                                    "\xDC\x00"s,
         TextEncoding::Utf16Be, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out = "old";
        EXPECT_FALSE(decode_into(row.bytes, row.encoding, out));
        EXPECT_EQ(out, row.output_untouched ? "old" : "");
        EXPECT_FALSE(decode(row.bytes, row.encoding).has_value());
        EXPECT_FALSE(decode_text(row.bytes, row.encoding).has_value());
        if (row.encoding == TextEncoding::Utf16Le || row.encoding == TextEncoding::Utf16Be) {
            EXPECT_FALSE(detail::utf16_decodes(row.bytes, row.encoding));
        }
    }
}

// The block path (eight ASCII units at once) and the unit path must agree
// wherever a non-ASCII unit or a surrogate pair falls.
TEST(Decode, Utf16AgreesWithTheEncoderAtEveryPosition) {
    for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        for (size_t at = 0; at < 40; ++at) {
            for (std::string_view odd : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x7F"}) {
                std::string text(40, 'x');
                for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
                text.insert(at, odd);
                Encoder encoder{encoding};
                std::string bytes;
                ASSERT_TRUE(encoder.feed(text, bytes));
                ASSERT_TRUE(encoder.finish(bytes));
                EXPECT_TRUE(detail::utf16_decodes(bytes, encoding));
                EXPECT_EQ(decode(bytes, encoding), text) << to_id(encoding) << " at " << at;
            }
        }
    }
}

// Long texts are decoded piece by piece; a pair or a wide unit may fall on
// any boundary between pieces.
TEST(Decode, Utf16LongTextsAcrossInternalPieces) {
    const std::string base(12000, 'q');
    for (size_t at = 5400; at < 5500; at += 3) {
        for (std::string_view odd : {"\xF0\x9F\x98\x80", "\xE2\x82\xAC"}) {
            std::string text = base;
            text.insert(at, odd);
            text.insert(at + 5456, odd);
            Encoder encoder{TextEncoding::Utf16Le};
            std::string bytes;
            ASSERT_TRUE(encoder.feed(text, bytes) && encoder.finish(bytes));
            ASSERT_EQ(decode(bytes, TextEncoding::Utf16Le), text) << at;
        }
    }
    // A lone surrogate far into a long text still fails, and empties the output.
    std::string bytes = "\xFF\xFE";
    for (int i = 0; i < 9000; ++i) bytes += std::string("a\0", 2);
    bytes += std::string("\x00\xDC", 2);
    std::string out = "old";
    EXPECT_FALSE(decode_into(bytes, TextEncoding::Utf16Le, out));
    EXPECT_TRUE(out.empty());
}

TEST(DecodeText, DetectsOrUsesTheForcedEncoding) {
    const auto detected = decode_text("\xFF\xFEh\0i\0"s);
    ASSERT_TRUE(detected.has_value());
    EXPECT_EQ(detected->encoding, TextEncoding::Utf16Le);
    EXPECT_EQ(detected->text, "hi");

    const auto cyrillic = decode_text("\xCF\xF0\xE8\xE2\xE5\xF2");
    ASSERT_TRUE(cyrillic.has_value());
    EXPECT_EQ(cyrillic->encoding, TextEncoding::Windows1251);
    EXPECT_EQ(cyrillic->text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");

    const auto forced = decode_text("\xCF\xF0", TextEncoding::Windows1252);
    ASSERT_TRUE(forced.has_value());
    EXPECT_EQ(forced->encoding, TextEncoding::Windows1252);
    EXPECT_EQ(forced->text, "\xC3\x8F\xC3\xB0");

    // A forced mark that is missing fails; an empty file detects as UTF-8.
    EXPECT_FALSE(decode_text("plain", TextEncoding::Utf16Be).has_value());
    const auto empty = decode_text("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->encoding, TextEncoding::Utf8);
    EXPECT_EQ(empty->text, "");
}

}  // namespace
}  // namespace editor::encoding
