#include "editor/encoding/encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/encoding/encoding_decode.h"

namespace editor::encoding {
namespace {

using namespace std::string_literals;

struct Encoded {
    bool ok = false;
    std::string bytes;
    std::optional<Unmappable> failure;
};

Encoded encode_whole(std::string_view text, TextEncoding target) {
    Encoder encoder{target};
    Encoded result;
    result.ok = encoder.feed(text, result.bytes);
    result.ok = encoder.finish(result.bytes) && result.ok;
    result.failure = encoder.failure;
    return result;
}

TEST(Encoder, Cases) {
    struct Row {
        const char* name;
        std::string text;
        TextEncoding target;
        std::string bytes;
    };
    const Row rows[] = {
        {"utf-8 empty", "", TextEncoding::Utf8, ""},
        {"utf-8 passes invalid bytes", "a\xFF\xC3", TextEncoding::Utf8, "a\xFF\xC3"},
        {"utf-8-bom empty is its mark", "", TextEncoding::Utf8Bom, "\xEF\xBB\xBF"},
        {"utf-8-bom", "x\xFF", TextEncoding::Utf8Bom, "\xEF\xBB\xBFx\xFF"},
        {"utf-16le empty is its mark", "", TextEncoding::Utf16Le, "\xFF\xFE"},
        {"utf-16be empty is its mark", "", TextEncoding::Utf16Be, "\xFE\xFF"},
        {"utf-16le", "h\xD0\xB6\xE2\x82\xAC", TextEncoding::Utf16Le, "\xFF\xFEh\0\x36\x04\xAC\x20"s},
        {"utf-16be", "h\xD0\xB6", TextEncoding::Utf16Be, "\xFE\xFF\0h\x04\x36"s},
        {"utf-16le pair", "\xF0\x9F\x98\x80", TextEncoding::Utf16Le, "\xFF\xFE\x3D\xD8\x00\xDE"s},
        {"utf-16be pair", "\xF4\x8F\xBF\xBF", TextEncoding::Utf16Be, "\xFE\xFF\xDB\xFF\xDF\xFF"s},
        {"windows-1251 empty", "", TextEncoding::Windows1251, ""},
        {"windows-1251 euro", "\xE2\x82\xAC", TextEncoding::Windows1251, "\x88"},
        {"windows-1251 word", "\xD0\x9F\xD1\x80\xD0\xB8 1", TextEncoding::Windows1251, "\xCF\xF0\xE8 1"},
        {"cp866 word", "\xD0\x9F\xD1\x80\xD0\xB8", TextEncoding::Cp866, "\x8F\xE0\xA8"},
        {"windows-1252 C1 control", "\xC2\x81\xC2\x9D", TextEncoding::Windows1252, "\x81\x9D"},
        {"nul passes", "a\0b"s, TextEncoding::Windows1252, "a\0b"s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Encoded got = encode_whole(row.text, row.target);
        EXPECT_TRUE(got.ok);
        EXPECT_EQ(got.bytes, row.bytes);
        EXPECT_FALSE(got.failure.has_value());
        EXPECT_EQ(find_unmappable(row.text, row.target), std::nullopt);
    }
}

TEST(Encoder, FirstFailureIsReportedAndSticks) {
    struct Row {
        const char* name;
        std::string text;
        TextEncoding target;
        Unmappable failure;
        std::string bytes_before;  // what was written before the failure
    };
    const Row rows[] = {
        {"euro in cp866", "ab\xE2\x82\xAC", TextEncoding::Cp866, {2, 0x20AC, false}, "ab"},
        {"cyrillic in windows-1252", "\xD0\x96", TextEncoding::Windows1252, {0, 0x416, false}, ""},
        {"emoji in windows-1251", "x\xF0\x9F\x98\x80", TextEncoding::Windows1251, {1, 0x1F600, false}, "x"},
        {"C1 0x98 is not in windows-1252", "\xC2\x98", TextEncoding::Windows1252, {0, 0x98, false}, ""},
        {"invalid byte to utf-16", "ab\xFF", TextEncoding::Utf16Le, {2, 0xFF, true}, "\xFF\xFE" "a\0b\0"s},
        {"encoded surrogate to utf-16", "\xED\xA0\x80", TextEncoding::Utf16Be, {0, 0xED, true}, "\xFE\xFF"},
        {"bad continuation", "\xE2\x82x", TextEncoding::Windows1251, {0, 0xE2, true}, ""},
        {"ends inside a sequence", "ok\xE2\x82", TextEncoding::Windows1251, {2, 0xE2, true}, "ok"},
        {"ends inside a sequence, utf-16", "\xF0\x9F", TextEncoding::Utf16Le, {0, 0xF0, true}, "\xFF\xFE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Encoded got = encode_whole(row.text, row.target);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.failure, row.failure);
        EXPECT_EQ(got.bytes, row.bytes_before);
        EXPECT_EQ(find_unmappable(row.text, row.target), row.failure);
    }

    Encoder encoder{TextEncoding::Cp866};
    std::string out;
    EXPECT_FALSE(encoder.feed("\xE2\x82\xAC", out));
    const Unmappable first = *encoder.failure;
    out.clear();
    EXPECT_FALSE(encoder.feed("plain", out));
    EXPECT_FALSE(encoder.finish(out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(encoder.failure, first);
}

TEST(Encoder, UnknownTargetFailsCleanly) {
    const auto unknown = static_cast<TextEncoding>(7);
    Encoder fed{unknown};
    std::string out;
    EXPECT_FALSE(fed.feed("abc", out));
    EXPECT_EQ(fed.failure, (Unmappable{0, 0, false}));
    EXPECT_TRUE(out.empty());

    Encoder empty{unknown};
    EXPECT_FALSE(empty.finish(out));
    EXPECT_TRUE(find_unmappable("", unknown).has_value());
    EXPECT_EQ(find_unmappable("", TextEncoding::Windows1251), std::nullopt);
}

TEST(Encoder, FreshEncoderWritesOnlyItsMarkOnce) {
    Encoder utf16{TextEncoding::Utf16Le};
    std::string out;
    EXPECT_TRUE(utf16.finish(out));
    EXPECT_EQ(out, "\xFF\xFE");
    Encoder fed{TextEncoding::Utf16Le};
    out.clear();
    EXPECT_TRUE(fed.feed("", out));
    EXPECT_TRUE(fed.feed("a", out));
    EXPECT_TRUE(fed.finish(out));
    EXPECT_EQ(out, "\xFF\xFE" "a\0"s);
    Encoder single{TextEncoding::Windows1251};
    out.clear();
    EXPECT_TRUE(single.finish(out));
    EXPECT_EQ(out, "");
}

// A text mixing every width of sequence, cut into two and three chunks at
// every pair of positions, gives the bytes of one whole feed.
TEST(Encoder, ChunkBoundariesDoNotChangeTheOutput) {
    const std::string text = "a\xD0\x96\xE2\x82\xAC" "b\xC3\xA9\xF0\x9F\x98\x80\xD1\x8F" "cd";
    for (TextEncoding target : kAllEncodings) {
        const bool single_byte = is_single_byte(target);
        // Single-byte targets get a text they can hold.
        const std::string input =
            single_byte ? (target == TextEncoding::Windows1252 ? "a\xC3\xA9\xE2\x82\xAC" "b\xC5\x93xy"s
                                                               : "a\xD0\x96\xD1\x8F" "b\xD0\x81 z"s)
                        : text;
        const Encoded whole = encode_whole(input, target);
        ASSERT_TRUE(whole.ok) << to_id(target);
        for (size_t cut1 = 0; cut1 <= input.size(); ++cut1) {
            for (size_t cut2 = cut1; cut2 <= input.size(); ++cut2) {
                Encoder encoder{target};
                std::string out;
                ASSERT_TRUE(encoder.feed(std::string_view(input).substr(0, cut1), out));
                ASSERT_TRUE(encoder.feed(std::string_view(input).substr(cut1, cut2 - cut1), out));
                ASSERT_TRUE(encoder.feed(std::string_view(input).substr(cut2), out));
                ASSERT_TRUE(encoder.finish(out));
                ASSERT_EQ(out, whole.bytes) << to_id(target) << " cuts " << cut1 << "," << cut2;
                ASSERT_EQ(encoder.consumed, input.size());
            }
        }
        // One byte per feed.
        Encoder bytewise{target};
        std::string out;
        for (char c : input) ASSERT_TRUE(bytewise.feed(std::string_view(&c, 1), out));
        ASSERT_TRUE(bytewise.finish(out));
        EXPECT_EQ(out, whole.bytes) << to_id(target);
    }
}

TEST(Encoder, FailureOffsetsCountOverAllChunks) {
    // The euro sign's first byte is at stream offset 4, wherever the cut falls.
    const std::string text = "abcd\xE2\x82\xAC" "ef";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        Encoder encoder{TextEncoding::Cp866};
        std::string out;
        const bool first = encoder.feed(std::string_view(text).substr(0, cut), out);
        const bool second = first && encoder.feed(std::string_view(text).substr(cut), out);
        EXPECT_FALSE(first && second && encoder.finish(out)) << cut;
        EXPECT_EQ(encoder.failure, (Unmappable{4, 0x20AC, false})) << cut;
    }
    // Finishing right after the first half of a split character.
    for (size_t half = 1; half < 3; ++half) {
        Encoder encoder{TextEncoding::Utf16Le};
        std::string out;
        ASSERT_TRUE(encoder.feed("xy", out));
        ASSERT_TRUE(encoder.feed(std::string_view("\xE2\x82\xAC").substr(0, half), out));
        EXPECT_FALSE(encoder.finish(out));
        EXPECT_EQ(encoder.failure, (Unmappable{2, 0xE2, true}));
    }
    // A carried lead byte whose next byte is no continuation fails at the lead.
    Encoder encoder{TextEncoding::Windows1251};
    std::string out;
    ASSERT_TRUE(encoder.feed("abc\xD0", out));
    EXPECT_FALSE(encoder.feed("z", out));
    EXPECT_EQ(encoder.failure, (Unmappable{3, 0xD0, true}));
}

TEST(FindUnmappable, SpansItsInternalPieces) {
    // A sequence across the 1 MiB piece boundary is carried, and the offset
    // counts from the start of the text.
    std::string text(1u << 20, 'a');
    text.insert(text.size() - 1, "\xD0\x96");
    EXPECT_EQ(find_unmappable(text, TextEncoding::Windows1251), std::nullopt);
    text += "\xE2\x82\xAC";
    EXPECT_EQ(find_unmappable(text, TextEncoding::Cp866), (Unmappable{(1u << 20) + 2, 0x20AC, false}));
    EXPECT_EQ(find_unmappable("\xFF", TextEncoding::Utf8), std::nullopt);
    EXPECT_EQ(find_unmappable("\xFF", TextEncoding::Utf8Bom), std::nullopt);
}

}  // namespace
}  // namespace editor::encoding
