#include "editor/encoding/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace editor::encoding {
namespace {

using namespace std::string_view_literals;

TEST(Utf8Step, FollowsTheWellFormedTable) {
    struct Row {
        std::string_view bytes;
        StepStatus status;
        uint32_t code_point;  // checked with Ok only
        size_t length;
    };
    const Row rows[] = {
        {"A"sv, StepStatus::Ok, 0x41, 1},
        {"\0"sv, StepStatus::Ok, 0, 1},
        {"\x7F"sv, StepStatus::Ok, 0x7F, 1},
        {"\xC2\x80"sv, StepStatus::Ok, 0x80, 2},
        {"\xDF\xBF"sv, StepStatus::Ok, 0x7FF, 2},
        {"\xE0\xA0\x80"sv, StepStatus::Ok, 0x800, 3},
        {"\xE2\x82\xAC"sv, StepStatus::Ok, 0x20AC, 3},
        {"\xED\x9F\xBF"sv, StepStatus::Ok, 0xD7FF, 3},
        {"\xEE\x80\x80"sv, StepStatus::Ok, 0xE000, 3},
        {"\xEF\xBF\xBF"sv, StepStatus::Ok, 0xFFFF, 3},
        {"\xF0\x90\x80\x80"sv, StepStatus::Ok, 0x10000, 4},
        {"\xF0\x9F\x98\x80"sv, StepStatus::Ok, 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF"sv, StepStatus::Ok, 0x10FFFF, 4},
        // Lead bytes that start nothing.
        {"\x80"sv, StepStatus::Invalid, 0, 1},
        {"\xBF"sv, StepStatus::Invalid, 0, 1},
        {"\xC0\x80"sv, StepStatus::Invalid, 0, 1},  // overlong
        {"\xC1\xBF"sv, StepStatus::Invalid, 0, 1},
        {"\xF5\x80\x80\x80"sv, StepStatus::Invalid, 0, 1},
        {"\xFF"sv, StepStatus::Invalid, 0, 1},
        // First continuation out of its narrowed range.
        {"\xE0\x9F\xBF"sv, StepStatus::Invalid, 0, 1},      // overlong
        {"\xED\xA0\x80"sv, StepStatus::Invalid, 0, 1},      // surrogate D800
        {"\xF0\x8F\xBF\xBF"sv, StepStatus::Invalid, 0, 1},  // overlong
        {"\xF4\x90\x80\x80"sv, StepStatus::Invalid, 0, 1},  // above 10FFFF
        // A later continuation out of range.
        {"\xE2\x82\x41"sv, StepStatus::Invalid, 0, 1},
        {"\xF0\x9F\x98\xC0"sv, StepStatus::Invalid, 0, 1},
        // Present bytes are checked before the end is: a bad byte wins.
        {"\xF0\x41"sv, StepStatus::Invalid, 0, 1},
        {"\xE0\x80"sv, StepStatus::Invalid, 0, 1},
        // Cut short with everything present in range.
        {"\xC3"sv, StepStatus::Truncated, 0, 1},
        {"\xE2\x82"sv, StepStatus::Truncated, 0, 2},
        {"\xF0\x9F\x98"sv, StepStatus::Truncated, 0, 3},
        {"\xE0"sv, StepStatus::Truncated, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.bytes)));
        const Utf8Step step = detail::utf8_step(row.bytes, 0);
        EXPECT_EQ(step.status, row.status);
        EXPECT_EQ(step.length, row.length);
        if (row.status == StepStatus::Ok) {
            EXPECT_EQ(step.code_point, row.code_point);
        }
    }
}

TEST(Utf8Step, StepsFromAnIndexAndStopsAtTheEnd) {
    const std::string_view text = "a\xD0\xB6\xE2\x82";
    EXPECT_EQ(detail::utf8_step(text, 1).code_point, 0x436u);
    const Utf8Step cut = detail::utf8_step(text, 3);
    EXPECT_EQ(cut.status, StepStatus::Truncated);
    EXPECT_EQ(cut.length, 2u);
    const Utf8Step past = detail::utf8_step(text, text.size());
    EXPECT_EQ(past.status, StepStatus::Truncated);
    EXPECT_EQ(past.length, 0u);
}

TEST(Utf8Step, WriteUtf8InvertsEveryScalarValueStep) {
    char buffer[4];
    for (uint32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x1000 ? 1 : 97)) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const size_t n = detail::write_utf8(cp, buffer);
        const Utf8Step step = detail::utf8_step(std::string_view(buffer, n), 0);
        ASSERT_EQ(step.status, StepStatus::Ok) << cp;
        ASSERT_EQ(step.code_point, cp);
        ASSERT_EQ(step.length, n);
    }
}

}  // namespace
}  // namespace editor::encoding
