#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/format_views/diff/diff_span_offsets.h"
#include "app/format_views/diff/diff_view.h"
#include "qt_message_capture.h"
#include "qt_printers.h"

namespace {

using zun_app::DiffModel;
using zun_app::DiffSpan;
using zun_app::DiffView;

// A NUL-terminated text in a heap block of exactly its size, so that
// AddressSanitizer sees any read past the NUL.
std::unique_ptr<char[]> exact_text(const std::string& bytes) {
    auto text = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    text[bytes.size()] = '\0';
    return text;
}

std::vector<DiffSpan> spans_of(const zun_app::DiffRow& row) { return {row.spans.begin(), row.spans.end()}; }

// One row through from_abi.
struct RowCase {
    const char* name;
    std::optional<std::string> text;  // none: a null text
    std::vector<int32_t> pairs;
    bool null_spans = false;
    std::optional<uint64_t> span_count;  // default: the pairs given
    QString want_text;
    std::vector<DiffSpan> want_spans;
};

TEST(DiffFromAbi, RowsTakeTheirTextAndSpansInUtf16) {
    const std::vector<RowCase> cases = {
        {"the equals sign after a two-byte letter", "a\xC3\xA9=b", {3, 1}, false, {}, QStringLiteral("aé=b"), {{2, 1}}},
        {"a length of -1 reaches the end", "a\xC3\xA9=b", {1, -1}, false, {}, QStringLiteral("aé=b"), {{1, 3}}},
        {"a start of -1 sits at the end", "abc", {-1, 2}, false, {}, QStringLiteral("abc"), {{3, 0}}},
        {"an emoji is two units, CJK one", "\xF0\x9F\x99\x82\xE6\xBC\xA2x", {0, 4, 4, 3, 7, 1}, false, {},
         QStringLiteral("🙂漢x"), {{0, 2}, {2, 1}, {3, 1}}},
        {"right-to-left text counts in logical order", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", {2, 4}, false, {},
         QStringLiteral("שלום"), {{1, 2}}},
        {"spans keep their order and overlaps", "abcdef", {4, 2, 0, 3, 1, 3}, false, {}, QStringLiteral("abcdef"),
         {{4, 2}, {0, 3}, {1, 3}}},
        {"a null text is empty and has no spans", std::nullopt, {0, 1}, false, {}, QString(), {}},
        {"a span count of 0 gives no spans", "abc", {0, 1}, false, 0, QStringLiteral("abc"), {}},
        {"null spans give no spans", "abc", {}, true, 3, QStringLiteral("abc"), {}},
        {"malformed bytes become replacement characters", "a\xFF\xC3(b\xE2\x82", {1, 2, 4, 1}, false, {},
         QStringLiteral("a\uFFFD\uFFFD(b\uFFFD\uFFFD"), {{1, 2}, {4, 1}}},
        {"a byte-order mark opening the line is dropped", "\xEF\xBB\xBF" "ab", {3, 1}, false, {}, QStringLiteral("ab"),
         {{0, 1}}},
        {"a byte-order mark inside the line is a character", "a\xEF\xBB\xBF" "b", {1, 3}, false, {},
         QStringLiteral("a\uFEFFb"), {{1, 1}}},
        {"a CR in the text stays", "x\r", {1, 1}, false, {}, QStringLiteral("x\r"), {{1, 1}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        zun_test::QtMessageCapture log;
        const std::unique_ptr<char[]> text = c.text ? exact_text(*c.text) : nullptr;
        EditorSideBySideRow row{};
        row.kind = EDITOR_DIFF_ROW_REMOVED;
        row.left_line = 7;
        row.text = text.get();
        row.spans = c.null_spans ? nullptr : c.pairs.data();
        row.span_count = c.span_count.value_or(c.pairs.size() / 2);
        EditorSideBySideDiff diff{};
        diff.rows = &row;
        diff.row_count = 1;
        diff.removed = 1;
        const DiffModel model = DiffView::from_abi(&diff, nullptr, QStringLiteral("/r/f.txt"), 0);
        ASSERT_EQ(model.rows.size(), 1);
        EXPECT_EQ(model.rows[0].kind, zun_app::kDiffRowRemoved);
        EXPECT_EQ(model.rows[0].left_line, 7);
        EXPECT_EQ(model.rows[0].text, c.want_text);
        EXPECT_EQ(spans_of(model.rows[0]), c.want_spans);
        // Only a start before the text breaks the provider's rules here.
        const bool negative_start = c.text && !c.null_spans && !c.pairs.empty() && c.pairs[0] < 0;
        EXPECT_EQ(log.warnings().size(), negative_start ? 1 : 0);
    }
}

TEST(DiffFromAbi, TheDiffRecordGivesCountsRevisionAndLinesAsTheyAre) {
    struct Case {
        const char* name;
        std::string revision_bytes;  // up to 16
        QString want_revision;
    };
    const std::vector<Case> cases = {
        {"sixteen bytes without a NUL", "0123456789abcdef", QStringLiteral("0123456789abcdef")},
        {"a short label padded with NULs", std::string("abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), QStringLiteral("abc")},
        {"Latin-1 bytes", "r\xE9v", QStringLiteral("rév")},
        {"all NULs", std::string(16, '\0'), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSideBySideRow rows[3] = {};
        rows[0] = {EDITOR_DIFF_ROW_CONTEXT, 0, -4, nullptr, nullptr, 0};
        rows[1] = {EDITOR_DIFF_ROW_ADDED, -1, 2, "new", nullptr, 0};
        rows[2] = {9, 3, 3, "odd kind", nullptr, 0};
        EditorSideBySideDiff diff{};
        diff.rows = rows;
        diff.row_count = 3;
        diff.added = 12;
        diff.removed = 34;
        std::memcpy(diff.revision, c.revision_bytes.data(), c.revision_bytes.size());
        const DiffModel model = DiffView::from_abi(&diff, nullptr, QStringLiteral("/a/b"), 1);
        EXPECT_EQ(model.revision, c.want_revision);
        EXPECT_EQ(model.added, 12);
        EXPECT_EQ(model.removed, 34);
        ASSERT_EQ(model.rows.size(), 3);
        EXPECT_EQ(model.rows[0].left_line, 0);
        EXPECT_EQ(model.rows[0].right_line, -4);
        EXPECT_EQ(model.rows[1].left_line, -1);
        EXPECT_EQ(model.rows[1].text, QStringLiteral("new"));
        EXPECT_EQ(model.rows[2].kind, 9u);
    }
}

TEST(DiffFromAbi, PathsModeAndHunksWithOrWithoutRecords) {
    struct Case {
        QString path;
        int mode;
        QString file_name, folder_name;
        int staged;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/home/u/проект/файл.txt"), 1, QStringLiteral("файл.txt"), QStringLiteral("проект"), 1},
        {QStringLiteral("/home/u/src/main.cpp"), 0, QStringLiteral("main.cpp"), QStringLiteral("src"), 0},
        {QStringLiteral("/home/u/src/Makefile"), 2, QStringLiteral("Makefile"), QStringLiteral("src"), 0},
        {QStringLiteral("/top.md"), -1, QStringLiteral("top.md"), QString(), 0},
        {QString(), 1, QString(), QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " mode " + std::to_string(c.mode));
        zun_test::QtMessageCapture log;
        const DiffModel model = DiffView::from_abi(nullptr, nullptr, c.path, c.mode);
        EXPECT_EQ(model.abs_path, c.path);
        EXPECT_EQ(model.file_name, c.file_name);
        EXPECT_EQ(model.folder_name, c.folder_name);
        EXPECT_EQ(model.staged, c.staged);
        EXPECT_TRUE(model.rows.isEmpty());
        EXPECT_TRUE(model.hunks.isEmpty());
        EXPECT_EQ(model.added, 0);
        EXPECT_EQ(model.removed, 0);
        EXPECT_TRUE(model.revision.isEmpty());
        EXPECT_FALSE(model.untracked);
        EXPECT_TRUE(log.warnings().isEmpty());
    }

    const std::unique_ptr<char[]> header = exact_text("@@ -1,2 +1,3 @@ int main() — «ёж»");
    const EditorVcsHunk records[2] = {{1, 2, 1, 3, header.get()}, {-5, 0, 40, -1, nullptr}};
    const EditorVcsHunkList list{records, 2};
    const DiffModel model = DiffView::from_abi(nullptr, &list, QStringLiteral("/x/y.c"), 0);
    ASSERT_EQ(model.hunks.size(), 2);
    EXPECT_EQ(model.hunks[0], (zun_app::DiffHunk{1, 2, 1, 3, QStringLiteral("@@ -1,2 +1,3 @@ int main() — «ёж»")}));
    EXPECT_EQ(model.hunks[1], (zun_app::DiffHunk{-5, 0, 40, -1, QString()}));
}

// Records that break their own rules, as an outside plug-in may send them:
// each is read safely (AddressSanitizer watches the exact-size buffers) and
// said once in the log.
TEST(DiffFromAbi, HostileRecordsAreReadSafelyAndLoggedOnce) {
    const std::unique_ptr<char[]> text = exact_text("a\xC3\xA9=b");  // 5 bytes, 4 units
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    const std::vector<int32_t> wild_pairs = {100, 2, -7, 1, 3, max, max - 1, max, min, min, 1, -9};
    EditorSideBySideRow wild_spans{EDITOR_DIFF_ROW_ADDED, 0, 1, text.get(), wild_pairs.data(), wild_pairs.size() / 2};
    EditorSideBySideRow huge_lines{EDITOR_DIFF_ROW_CONTEXT, std::numeric_limits<int64_t>::max(),
                                   (int64_t{1} << 32) + 5, text.get(), nullptr, 0};
    EditorSideBySideRow low_lines{EDITOR_DIFF_ROW_CONTEXT, std::numeric_limits<int64_t>::min(), -(int64_t{1} << 40),
                                  nullptr, nullptr, 0};
    const int32_t one_pair[2] = {0, 1};
    EditorSideBySideRow lying_span_count{EDITOR_DIFF_ROW_ADDED, 0, 1, text.get(), one_pair,
                                         DiffView::kMaxRecordItems + 1};
    const EditorVcsHunk one_hunk{1, 1, 1, 1, "@@ -1 +1 @@"};

    struct Case {
        const char* name;
        EditorSideBySideDiff diff;
        std::optional<EditorVcsHunkList> hunks;
        std::function<void(const DiffModel&)> check;
    };
    const auto diff_of = [](const EditorSideBySideRow* rows, uint64_t count, int32_t added = 1, int32_t removed = 0) {
        EditorSideBySideDiff diff{};
        diff.rows = rows;
        diff.row_count = count;
        diff.added = added;
        diff.removed = removed;
        return diff;
    };
    const std::vector<Case> cases = {
        {"rows null with a count", diff_of(nullptr, 5), std::nullopt,
         [](const DiffModel& m) {
             EXPECT_TRUE(m.rows.isEmpty());
             EXPECT_EQ(m.added, 1);
         }},
        {"more rows than a diff may hold", diff_of(&huge_lines, DiffView::kMaxRecordItems + 1), std::nullopt,
         [](const DiffModel& m) { EXPECT_TRUE(m.rows.isEmpty()); }},
        {"hunks null with a count", diff_of(nullptr, 0), EditorVcsHunkList{nullptr, 3},
         [](const DiffModel& m) { EXPECT_TRUE(m.hunks.isEmpty()); }},
        {"more hunks than a diff may hold", diff_of(nullptr, 0), EditorVcsHunkList{&one_hunk, DiffView::kMaxRecordItems + 1},
         [](const DiffModel& m) { EXPECT_TRUE(m.hunks.isEmpty()); }},
        {"negative counts", diff_of(nullptr, 0, -3, std::numeric_limits<int32_t>::min()), std::nullopt,
         [](const DiffModel& m) {
             EXPECT_EQ(m.added, 0);
             EXPECT_EQ(m.removed, 0);
         }},
        {"spans outside their text", diff_of(&wild_spans, 1), std::nullopt,
         [](const DiffModel& m) {
             ASSERT_EQ(m.rows.size(), 1);
             // (100, 2) and (-7, 1) sit at the end; (3, max) is cut there and
             // (max-1, max) starts there; (min, min) is at the end with
             // nothing; (1, -9) runs from the é to the end.
             const std::vector<DiffSpan> want = {{4, 0}, {4, 0}, {2, 2}, {4, 0}, {4, 0}, {1, 3}};
             EXPECT_EQ(spans_of(m.rows[0]), want);
         }},
        {"line numbers past 32 bits saturate", diff_of(&huge_lines, 1), std::nullopt,
         [](const DiffModel& m) {
             ASSERT_EQ(m.rows.size(), 1);
             EXPECT_EQ(m.rows[0].left_line, std::numeric_limits<int32_t>::max());
             EXPECT_EQ(m.rows[0].right_line, std::numeric_limits<int32_t>::max());
         }},
        {"line numbers below 32 bits saturate", diff_of(&low_lines, 1), std::nullopt,
         [](const DiffModel& m) {
             ASSERT_EQ(m.rows.size(), 1);
             EXPECT_EQ(m.rows[0].left_line, std::numeric_limits<int32_t>::min());
             EXPECT_EQ(m.rows[0].right_line, std::numeric_limits<int32_t>::min());
         }},
        {"a span count no row may hold", diff_of(&lying_span_count, 1), std::nullopt,
         [](const DiffModel& m) {
             ASSERT_EQ(m.rows.size(), 1);
             EXPECT_EQ(m.rows[0].text, QStringLiteral("aé=b"));
             EXPECT_TRUE(m.rows[0].spans.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zun_test::QtMessageCapture log;
        const DiffModel model =
            DiffView::from_abi(&c.diff, c.hunks ? &*c.hunks : nullptr, QStringLiteral("/r/hostile.txt"), 0);
        c.check(model);
        ASSERT_EQ(log.warnings().size(), 1);
        EXPECT_TRUE(log.warnings()[0].contains(QStringLiteral("/r/hostile.txt")));
    }
}

// The spans follow their definition (the decoded length of the bytes before
// the span, and of the span's bytes) on text made of every kind of byte,
// sound and broken, with pairs inside, at and beyond its ends.
TEST(Utf16Spans, AgreeWithDecodingEachRangeByItself) {
    const unsigned char pool[] = {'a',  0x80, 0xBF, 0xC2, 0xA9, 0xC0, 0xE2, 0x82, 0xAC, 0xED,
                                  0xA0, 0xF0, 0x9F, 0x98, 0xF4, 0x90, 0xEF, 0xBB, 0xFF, 0xF5};
    std::mt19937 rng(74);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int size = static_cast<int>(rng() % 14);
        for (int i = 0; i < size; ++i) text.push_back(static_cast<char>(pool[rng() % sizeof pool]));
        std::vector<int32_t> pairs;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < 2 * count; ++i) pairs.push_back(static_cast<int32_t>(rng() % (size + 4)) - 2);
        const QList<DiffSpan> spans = zun_app::utf16_spans(text, pairs.data(), static_cast<size_t>(count));
        ASSERT_EQ(spans.size(), count);
        for (int i = 0; i < count; ++i) {
            const int64_t s = pairs[2 * i];
            const int64_t n = pairs[2 * i + 1];
            const auto begin = static_cast<size_t>(s < 0 ? size : std::min<int64_t>(s, size));
            const auto end = static_cast<size_t>(n < 0 ? size : std::min<int64_t>(size, static_cast<int64_t>(begin) + n));
            const DiffSpan want{static_cast<int32_t>(zun_app::decoded_length(text, 0, begin)),
                                static_cast<int32_t>(zun_app::decoded_length(text, begin, end))};
            ASSERT_EQ(spans[i], want) << "round " << round << " pair " << i;
        }
    }
}

// A line of 10 MiB with a changed part every 1,000 bytes: one pass, not one
// per span (which would take hours), and each span still on its character.
TEST(Utf16Spans, ALongLineWithManySpansConvertsEachOnItsCharacter) {
    const std::string unit = "\xD0\xB6\xE6\xBC\xA2\xF0\x9F\x99\x82" "a";  // ж漢🙂a: 10 bytes, 5 units
    std::string text;
    text.reserve(10u << 20);
    while (text.size() < (10u << 20)) text += unit;
    std::vector<int32_t> pairs;
    for (size_t at = 0; at + unit.size() <= text.size(); at += 1000) {
        pairs.push_back(static_cast<int32_t>(at + 5));  // the emoji
        pairs.push_back(4);
    }
    const size_t count = pairs.size() / 2;
    const QList<DiffSpan> spans = zun_app::utf16_spans(text, pairs.data(), count);
    ASSERT_EQ(spans.size(), static_cast<qsizetype>(count));
    const QString decoded = QString::fromStdString(text);
    for (size_t i = 0; i < count; i += 997) {
        EXPECT_EQ(spans[static_cast<qsizetype>(i)].start, static_cast<int32_t>(i * 500 + 2));
        EXPECT_EQ(decoded.mid(spans[static_cast<qsizetype>(i)].start, spans[static_cast<qsizetype>(i)].length),
                  QStringLiteral("🙂"));
    }
}

}  // namespace
