#include "editor/encoding/text_encoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace editor::encoding {
namespace {

TEST(TextEncoding, IdsAndMarksRoundTripForEveryEncoding) {
    struct Row {
        TextEncoding encoding;
        uint32_t value;
        std::string_view id;
        std::string_view mark;
    };
    const Row rows[] = {
        {TextEncoding::Utf8, 0, "utf-8", ""},
        {TextEncoding::Utf8Bom, 1, "utf-8-bom", "\xEF\xBB\xBF"},
        {TextEncoding::Utf16Le, 2, "utf-16le", "\xFF\xFE"},
        {TextEncoding::Utf16Be, 3, "utf-16be", "\xFE\xFF"},
        {TextEncoding::Windows1251, 4, "windows-1251", ""},
        {TextEncoding::Cp866, 5, "cp866", ""},
        {TextEncoding::Windows1252, 6, "windows-1252", ""},
    };
    ASSERT_EQ(kAllEncodings.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::string(row.id));
        EXPECT_EQ(kAllEncodings[i], row.encoding);
        EXPECT_EQ(kEncodingIds[i].first, row.encoding);
        EXPECT_EQ(static_cast<uint32_t>(row.encoding), row.value);
        EXPECT_EQ(to_id(row.encoding), row.id);
        EXPECT_EQ(from_id(row.id), row.encoding);
        EXPECT_EQ(from_setting_value(row.id), row.encoding);
        EXPECT_EQ(bom(row.encoding), row.mark);
        EXPECT_TRUE(is_known(row.encoding));
    }
}

TEST(TextEncoding, UnknownValuesAndSpellingsGiveNothing) {
    const auto seven = static_cast<TextEncoding>(7);
    EXPECT_FALSE(is_known(seven));
    EXPECT_TRUE(to_id(seven).empty());
    EXPECT_TRUE(bom(seven).empty());
    EXPECT_TRUE(to_id(static_cast<TextEncoding>(0xFFFFFFFFu)).empty());

    for (std::string_view spelling : {"UTF-8", "Utf-8", "utf8", "utf-8 ", "", "latin-1", "CP866"}) {
        SCOPED_TRACE(std::string(spelling));
        EXPECT_FALSE(from_id(spelling).has_value());
    }
    // Neither an id nor an exactly equal legacy label.
    EXPECT_FALSE(from_setting_value("utf-16").has_value());
    EXPECT_FALSE(from_setting_value("latin-1").has_value());
    EXPECT_FALSE(from_setting_value(std::string_view("utf-8\0", 6)).has_value());
}

TEST(TextEncoding, LegacyLabelsMapToTheirEncodings) {
    EXPECT_EQ(from_setting_value("UTF-8"), TextEncoding::Utf8);
    EXPECT_EQ(from_setting_value("UTF-16"), TextEncoding::Utf16Le);
    EXPECT_EQ(from_setting_value("Windows-1251"), TextEncoding::Windows1251);
    EXPECT_EQ(from_setting_value("Latin-1"), TextEncoding::Windows1252);
    // Labels are never ids.
    for (const auto& [label, encoding] : kLegacyLabels) EXPECT_FALSE(from_id(label).has_value()) << label;
}

}  // namespace
}  // namespace editor::encoding
