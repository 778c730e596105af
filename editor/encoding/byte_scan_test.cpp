#include "editor/encoding/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>

namespace {

uint64_t naive_non_continuation(const std::string& bytes) {
    uint64_t n = 0;
    for (unsigned char c : bytes) n += (c & 0xC0u) != 0x80u;
    return n;
}

// Lengths around the 16-byte lanes and the 255-round flush, over random
// bytes, real text and runs of continuation bytes only.
TEST(ByteScan, CountsLikeTheByteLoop) {
    std::mt19937 rng(5);
    const std::string text = "Straße 😀 мир שלום 日本語 \xff\xfe\x80\xbf\xc0 ";
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 255u * 16u - 1u, 255u * 16u, 255u * 16u + 33u, 100000u}) {
        std::string random(length, '\0');
        for (char& c : random) c = static_cast<char>(rng());
        std::string real;
        while (real.size() < length) real += text;
        real.resize(length);
        const std::string continuations(length, '\x9a');
        for (const std::string* bytes : std::initializer_list<const std::string*>{&random, &real, &continuations}) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
            ASSERT_EQ(editor::detail::count_non_continuation(p, bytes->size()), naive_non_continuation(*bytes))
                << "length " << length;
            for (int value : {0x61, 0x20, 0x9a}) {
                ASSERT_EQ(editor::detail::count_byte(p, bytes->size(), static_cast<unsigned char>(value)),
                          static_cast<uint64_t>(std::count(bytes->begin(), bytes->end(), static_cast<char>(value))))
                    << "length " << length;
            }
        }
    }
}

}  // namespace
