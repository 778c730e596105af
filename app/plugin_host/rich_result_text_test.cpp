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
    const std::string before_nul = "caf\xC3\xA9 \xE6\x96\x87";
    const std::string all(kBytes, sizeof kBytes - 1);
    const struct {
        const char* name;
        const char* text;
        uint64_t length;
        std::string expected;
    } cases[] = {
        {"the stated length, NUL kept", kBytes, all.size(), all},
        {"a shorter stated length", kBytes, 3, "caf"},
        {"zero length", kBytes, 0, ""},
        {"negative as signed: up to the NUL", kBytes, static_cast<uint64_t>(int64_t{-1}), before_nul},
        {"any top-bit length", kBytes, uint64_t{1} << 63, before_nul},
        {"null text with a length", nullptr, 12, ""},
    };
    for (const auto& c : cases) {
        EditorRichResult result{};
        result.text = c.text;
        result.text_len = c.length;
        EXPECT_EQ(std::string(rich_result_text(result).text), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zun_app
