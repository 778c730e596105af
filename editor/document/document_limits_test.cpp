#include "editor/document/document_limits.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

using encoding::TextEncoding;

TEST(DocumentLimits, ModeThresholdsAtOneByteEitherSide) {
    struct Row {
        uint64_t size;
        DocumentMode mode;
    };
    const Row rows[] = {
        {0, DocumentMode::Normal},
        {4194303, DocumentMode::Normal},
        {4194304, DocumentMode::LargeText},
        {1073741823, DocumentMode::LargeText},
        {1073741824, DocumentMode::HugeSlice},
        {UINT64_MAX, DocumentMode::HugeSlice},
    };
    for (const Row& row : rows) EXPECT_EQ(mode_for_text_size(row.size), row.mode) << row.size;
}

TEST(DocumentLimits, LimitsTable) {
    const DocumentLimits normal{true, true, true, true, true, true, true, true, true, 1048576, 100000};
    const DocumentLimits large{false, false, false, true, true, false, false, false, true, 262144, 10000};
    const DocumentLimits huge{false, false, false, false, false, false, false, false, false, 65536, 1000};
    EXPECT_EQ(limits_for_mode(DocumentMode::Normal), normal);
    EXPECT_EQ(limits_for_mode(DocumentMode::LargeText), large);
    EXPECT_EQ(limits_for_mode(DocumentMode::HugeSlice), huge);
    EXPECT_EQ(DocumentLimits{}, normal);  // a new document starts with the Normal limits
    EXPECT_EQ(limits_for_mode(static_cast<DocumentMode>(3)), normal);
    EXPECT_EQ(limits_for_mode(static_cast<DocumentMode>(0xFFFFFFFFu)), normal);
}

TEST(DocumentLimits, ChooseLargePath) {
    constexpr uint64_t kMiB = 1u << 20;
    struct Row {
        uint64_t size;
        TextEncoding encoding;
        bool decoded;
    };
    const Row rows[] = {
        {5 * kMiB, TextEncoding::Windows1251, true},
        {5 * kMiB, TextEncoding::Utf8, false},
        {5 * kMiB, TextEncoding::Utf8Bom, true},
        {5 * kMiB, TextEncoding::Utf16Be, true},
        {2048 * kMiB, TextEncoding::Windows1251, false},
        {1024 * kMiB - 1, TextEncoding::Cp866, true},
        {1024 * kMiB, TextEncoding::Cp866, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(detail::choose_large_path(row.size, row.encoding), row.decoded)
            << row.size << " " << encoding::to_id(row.encoding);
    }
}

}  // namespace
}  // namespace editor
