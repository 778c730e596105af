// The one reading of a rich result: which kinds are HTML, and how far the
// text reaches for each form of its length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/plugin_host/rich_result_text.h"

namespace zun_app {
namespace {

TEST(RichResultText, OnlyKindOneIsHtml) {
    const struct {
        uint32_t kind;
        bool html;
    } cases[] = {{EDITOR_RICH_KIND_PLAIN, false}, {EDITOR_RICH_KIND_HTML, true}, {2, false}, {UINT32_MAX, false}};
    for (const auto& c : cases) {
        EditorRichResult result{};
        result.kind = c.kind;
        EXPECT_EQ(rich_result_text(result).html, c.html) << c.kind;
    }
}

TEST(RichResultText, LengthForms) {
    // "é" and a CJK letter, then a NUL inside the text, then more.
    static const char kBytes[] = "caf\xC3\xA9 \xE6\x96\x87\0tail";
    const std::string all(kBytes, sizeof kBytes - 1);
    using Refusal = RichResultText::Refusal;
    const struct {
        const char* name;
        const char* text;
        uint64_t length;
        std::string expected;
        Refusal refusal;
    } cases[] = {
        {"the stated length, NUL kept", kBytes, all.size(), all, Refusal::None},
        {"a shorter stated length", kBytes, 3, "caf", Refusal::None},
        {"zero length", kBytes, 0, "", Refusal::None},
        {"null text without a length", nullptr, 0, "", Refusal::None},
        {"negative as signed: never scanned for a NUL", kBytes, static_cast<uint64_t>(int64_t{-1}), "",
         Refusal::TooLarge},
        {"any top-bit length", kBytes, uint64_t{1} << 63, "", Refusal::TooLarge},
        {"2^31 bytes", kBytes, uint64_t{1} << 31, "", Refusal::TooLarge},
        {"null text with a length", nullptr, 12, "", Refusal::Malformed},
    };
    for (const auto& c : cases) {
        EditorRichResult result{};
        result.text = c.text;
        result.text_len = c.length;
        const RichResultText read = rich_result_text(result);
        EXPECT_EQ(std::string(read.text), c.expected) << c.name;
        EXPECT_EQ(read.refusal, c.refusal) << c.name;
    }
}

}  // namespace
}  // namespace zun_app
