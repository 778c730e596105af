#include "editor/encoding/line_endings.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

TEST(LineEndings, CountsAndDominantKind) {
    struct Row {
        const char* name;
        std::string_view bytes;
        EolCounts counts;  // crlf, cr, lf
        EolKind kind;
        std::string_view normalized;
    };
    const Row rows[] = {
        {"empty", "", {0, 0, 0}, EolKind::Lf, ""},
        {"no break", "abc", {0, 0, 0}, EolKind::Lf, "abc"},
        {"lf only", "a\nb\n", {0, 0, 2}, EolKind::Lf, "a\nb\n"},
        {"crlf only", "a\r\nb\r\n", {2, 0, 0}, EolKind::Crlf, "a\nb\n"},
        {"cr only", "a\rb\r", {0, 2, 0}, EolKind::Cr, "a\nb\n"},
        {"one of each: crlf wins ties", "a\r\nb\nc\r", {1, 1, 1}, EolKind::Crlf, "a\nb\nc\n"},
        {"lf and cr tie: lf", "a\nb\rc", {0, 1, 1}, EolKind::Lf, "a\nb\nc"},
        {"two lone crs beat a pair", "a\rb\rc\r\n", {1, 2, 0}, EolKind::Cr, "a\nb\nc\n"},
        {"cr cr lf", "x\r\r\ny", {1, 1, 0}, EolKind::Crlf, "x\n\ny"},
        {"lf cr is not a pair", "\n\r", {0, 1, 1}, EolKind::Lf, "\n\n"},
        {"trailing cr is lone", "a\r\nb\r", {1, 1, 0}, EolKind::Crlf, "a\nb\n"},
        {"lone cr at the start", "\rabc", {0, 1, 0}, EolKind::Cr, "\nabc"},
        {"lfs outnumber pairs", "\r\n\n\n", {1, 0, 2}, EolKind::Lf, "\n\n\n"},
        {"crs and lfs beat nothing", "\r\r\n\n", {1, 1, 1}, EolKind::Crlf, "\n\n\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(count_eol(row.bytes), row.counts);
        EXPECT_EQ(row.counts.dominant(), row.kind);
        EXPECT_EQ(detect_eol(row.bytes), row.kind);

        std::string text(row.bytes);
        EolCounts counts{9, 9, 9};
        EXPECT_EQ(normalize_to_lf(text, &counts), row.kind);
        EXPECT_EQ(text, row.normalized);
        EXPECT_EQ(counts, row.counts);
        std::string again(row.bytes);
        EXPECT_EQ(normalize_to_lf(again), row.kind);
    }
}

TEST(LineEndings, MixedTellsWhenSavingRewritesEndings) {
    EXPECT_FALSE((EolCounts{0, 0, 0}).mixed());
    EXPECT_FALSE((EolCounts{5, 0, 0}).mixed());
    EXPECT_TRUE((EolCounts{5, 1, 0}).mixed());
    EXPECT_TRUE((EolCounts{0, 1, 1}).mixed());
}

TEST(LineEndings, SampleEndingInCrCountsItAsLone) {
    const std::string file = "line one\r\nline two\r\n";
    const std::string_view sample = std::string_view(file).substr(0, file.size() - 1);
    EXPECT_EQ(count_eol(sample), (EolCounts{1, 1, 0}));
}

TEST(LineEndings, NormalizeOverLongTextsMovesEveryRun) {
    // Runs long enough for the vector LF count, with breaks of every kind.
    std::string text;
    std::string expected;
    const char* breaks[] = {"\r\n", "\r", "\n"};
    for (int i = 0; i < 3000; ++i) {
        const std::string run(static_cast<size_t>(1 + i % 41), static_cast<char>('a' + i % 26));
        text += run;
        text += breaks[i % 3];
        expected += run;
        expected += '\n';
    }
    EolCounts counts;
    EXPECT_EQ(normalize_to_lf(text, &counts), EolKind::Crlf);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(counts, (EolCounts{1000, 1000, 1000}));
    EXPECT_TRUE(counts.mixed());
}

TEST(LineEndings, TextWithoutCrIsLeftAlone) {
    std::string text = "a\nb";
    const char* before = text.data();
    EolCounts counts;
    EXPECT_EQ(normalize_to_lf(text, &counts), EolKind::Lf);
    EXPECT_EQ(text, "a\nb");
    EXPECT_EQ(text.data(), before);
    EXPECT_EQ(counts, (EolCounts{0, 0, 1}));
}

TEST(LineEndings, ApplyEol) {
    EXPECT_EQ(apply_eol("a\nb\n", EolKind::Crlf), "a\r\nb\r\n");
    EXPECT_EQ(apply_eol("a\nb\n", EolKind::Lf), "a\nb\n");
    EXPECT_EQ(apply_eol("a\nb\n", EolKind::Cr), "a\rb\r");
    EXPECT_EQ(apply_eol("\n\n", EolKind::Crlf), "\r\n\r\n");
    EXPECT_EQ(apply_eol("", EolKind::Crlf), "");
    EXPECT_EQ(apply_eol("no break", EolKind::Cr), "no break");
    // A CR already there is copied; an unknown kind writes CR.
    EXPECT_EQ(apply_eol("a\rb\n", EolKind::Crlf), "a\rb\r\n");
    EXPECT_EQ(apply_eol("a\n", static_cast<EolKind>(7)), "a\r");

    // Round trip: normalising the expanded text gives back the text and kind.
    const std::string lf_text = "one\ntwo\n\nthree";
    for (EolKind kind : {EolKind::Lf, EolKind::Crlf, EolKind::Cr}) {
        std::string written = apply_eol(lf_text, kind);
        EXPECT_EQ(normalize_to_lf(written), kind);
        EXPECT_EQ(written, lf_text);
    }
}

}  // namespace
}  // namespace editor
