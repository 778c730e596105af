#include "editor/encoding/parallel_decode.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/encoding/single_byte_codepages.h"
#include "editor/io/mapped_file.h"

namespace editor::encoding {
namespace {

constexpr TextEncoding kSingleByte[] = {TextEncoding::Windows1251, TextEncoding::Cp866, TextEncoding::Windows1252};

// The plain meaning: every byte's table entry as UTF-8, one at a time.
std::string reference(std::string_view bytes, TextEncoding encoding) {
    const detail::CodePageTable& table = *detail::single_byte_table(encoding);
    std::string out;
    for (unsigned char b : bytes) {
        const uint32_t cp = table[b];
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Every byte value, ASCII runs longer than 16 bytes, and runs of bytes from
// 0x80 (Cyrillic text, and the bytes whose forms take three bytes).
std::string mixed_bytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    while (bytes.size() < size) {
        switch (rng() % 4) {
            case 0: bytes.append(17 + rng() % 60, static_cast<char>('a' + rng() % 26)); break;
            case 1: bytes += "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0\n"; break;  // windows-1251 words
            case 2: bytes += static_cast<char>(0x80 + rng() % 0x40); break;
            default: bytes += static_cast<char>(rng() % 256); break;
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST(ParallelDecode, EqualsTheSerialDecodeOnEveryCodePageAtEveryChunkEdge) {
    const std::string bytes = mixed_bytes(5000, 3);
    for (TextEncoding encoding : kSingleByte) {
        SCOPED_TRACE(to_id(encoding));
        const std::string expected = reference(bytes, encoding);
        std::string serial;
        ASSERT_TRUE(decode_into(bytes, encoding, serial));
        ASSERT_EQ(serial, expected);
        for (size_t chunk : {1u, 2u, 3u, 4u, 5u, 15u, 16u, 17u, 63u, 64u, 65u, 1000u, 4999u}) {
            for (size_t threads : {1u, 3u, 8u}) {
                std::string out = "left over";
                ASSERT_TRUE(decode_into_parallel(bytes, encoding, out, {chunk, threads}));
                ASSERT_EQ(out, expected) << "chunk " << chunk << " threads " << threads;
            }
        }
        // Inputs of every short length, cut into chunks of three: each chunk
        // ends in the bytes written one by one.
        for (size_t n = 0; n < 80; ++n) {
            const std::string_view part = std::string_view(bytes).substr(130, n);
            std::string out;
            ASSERT_TRUE(decode_into_parallel(part, encoding, out, {3, 4}));
            ASSERT_EQ(out, reference(part, encoding)) << "length " << n;
        }
    }
}

TEST(ParallelDecode, LargeInputWithTheDefaultsEqualsTheSerialDecode) {
    const std::string bytes = mixed_bytes(size_t{13} << 20, 8);  // a few chunks, the last one short
    for (TextEncoding encoding : kSingleByte) {
        std::string serial;
        std::string parallel;
        ASSERT_TRUE(decode_into(bytes, encoding, serial));
        ASSERT_TRUE(decode_into_parallel(bytes, encoding, parallel));
        ASSERT_EQ(parallel.size(), serial.size()) << to_id(encoding);
        EXPECT_TRUE(parallel == serial) << to_id(encoding);
    }
}

TEST(ParallelDecode, OtherEncodingsDecodeAsDecodeTextDoes) {
    const std::string cyrillic_utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    std::string utf16le = "\xFF\xFE";
    for (char c : std::string("text, ")) utf16le += std::string{c, '\0'};
    utf16le += std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600 as a surrogate pair
    const std::string lone_surrogate = std::string("\xFF\xFE\x00\xD8", 4);
    for (const std::string& bytes : {cyrillic_utf8, utf16le, lone_surrogate, std::string("\xEF\xBB\xBFmarked")}) {
        for (std::optional<TextEncoding> forced :
             {std::optional<TextEncoding>(), std::optional(TextEncoding::Utf8), std::optional(TextEncoding::Utf16Le)}) {
            const std::optional<DecodedText> serial = decode_text(bytes, forced);
            const std::optional<DecodedText> parallel = decode_text_parallel(bytes, forced, {1, 4});
            ASSERT_EQ(serial.has_value(), parallel.has_value());
            if (!serial) continue;
            EXPECT_EQ(serial->encoding, parallel->encoding);
            EXPECT_EQ(serial->text, parallel->text);
        }
    }
    // Detection sees the whole input, as decode_text does.
    const std::string cp1251 = mixed_bytes(3000, 5);
    const std::optional<DecodedText> serial = decode_text(cp1251);
    const std::optional<DecodedText> parallel = decode_text_parallel(cp1251, std::nullopt, {100, 4});
    ASSERT_TRUE(serial && parallel);
    EXPECT_EQ(serial->encoding, parallel->encoding);
    EXPECT_EQ(serial->text, parallel->text);
}

TEST(ParallelDecode, AMappingThatShrankFailsInsteadOfCrashing) {
    std::string pattern = (std::filesystem::temp_directory_path() / "parallel-decode-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::filesystem::path file = dir / "shrinking.txt";
    {
        std::ofstream out(file, std::ios::binary);
        const std::string page(4096, '\xE9');
        for (int k = 0; k < 64; ++k) out << page;
    }
    std::optional<MappedFile> mapped = MappedFile::open(file);
    ASSERT_TRUE(mapped && mapped->size() == 64 * 4096);
    std::filesystem::resize_file(file, 4096);
    std::string out = "left over";
    ParallelDecode how{8192, 4};
    how.mapped = true;
    EXPECT_FALSE(decode_into_parallel(mapped->view(), TextEncoding::Windows1251, out, how));
    EXPECT_TRUE(out.empty());
    mapped.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace editor::encoding
