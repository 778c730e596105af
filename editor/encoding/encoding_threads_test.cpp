// Its own program, so that the reverse tables are first built here, by many
// threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "editor/encoding/encoder.h"
#include "editor/encoding/encoding_decode.h"

namespace editor::encoding {
namespace {

TEST(EncodingThreads, ConcurrentDecodeAndEncodeAgree) {
    // "Привет, мир" in each single-byte encoding, and as UTF-16LE.
    const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80";
    struct Input {
        TextEncoding encoding;
        std::string bytes;
    };
    std::vector<Input> inputs;
    for (TextEncoding encoding : {TextEncoding::Windows1251, TextEncoding::Cp866, TextEncoding::Utf16Le}) {
        // Built without the encoder, which would touch the tables first.
        std::string bytes;
        if (encoding == TextEncoding::Windows1251) bytes = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
        if (encoding == TextEncoding::Cp866) bytes = "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0";
        if (encoding == TextEncoding::Utf16Le) {
            bytes = "\xFF\xFE";
            for (char16_t unit : u"Привет, мир") {
                if (unit == 0) break;
                bytes.push_back(static_cast<char>(unit & 0xFF));
                bytes.push_back(static_cast<char>(unit >> 8));
            }
        }
        inputs.push_back({encoding, bytes});
    }

    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::atomic<int> ready{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                const Input& input = inputs[static_cast<size_t>(t + round) % inputs.size()];
                const auto decoded = decode_text(input.bytes);
                if (!decoded || decoded->encoding != input.encoding || decoded->text != utf8) {
                    mismatches.fetch_add(1);
                    continue;
                }
                Encoder encoder{input.encoding};
                std::string back;
                if (!encoder.feed(decoded->text, back) || !encoder.finish(back) || back != input.bytes) {
                    mismatches.fetch_add(1);
                }
                if (!find_unmappable("\xE2\x82\xAC", TextEncoding::Cp866)) mismatches.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace editor::encoding
