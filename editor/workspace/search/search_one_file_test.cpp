#include "editor/workspace/search/search_one_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/search/text_query.h"
#include "editor/workspace/search/file_search.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

std::vector<FileSearchResult> search_paths(const std::vector<std::filesystem::path>& paths, std::string_view q,
                                           FileSearchOptions options = {}) {
    std::vector<FileSearchResult> out;
    file_search(paths, q, options, [&](FileSearchResult r) { out.push_back(std::move(r)); });
    return out;
}

TEST(SearchOneFile, LineBreakKindsGiveTheSameLinesAndColumns) {
    ScratchDir dir;
    const std::string lines[] = {"first line", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D needle", "", "x needle needle",
                                 "\xF0\x9F\x98\x80\xE4\xB8\xAD needle"};
    for (const bool streamed : {false, true}) {
        std::vector<std::vector<std::tuple<uint32_t, uint64_t, std::string>>> seen;
        for (const std::string eol : {"\n", "\r\n", "\r"}) {
            std::string text;
            for (const auto& l : lines) text += l + eol;
            FileSearchOptions o;
            if (streamed) o.max_file_bytes = 7;
            const auto r = search_paths({dir.write("f" + std::to_string(eol.size()) + eol.substr(0, 1), text)},
                                        "needle", o);
            ASSERT_EQ(r.size(), 1u);
            std::vector<std::tuple<uint32_t, uint64_t, std::string>> m;
            for (const auto& x : r[0].matches) m.emplace_back(x.line, x.column, x.preview);
            seen.push_back(m);
        }
        ASSERT_EQ(seen[0].size(), 4u);
        EXPECT_EQ(seen[0], seen[1]) << streamed;
        EXPECT_EQ(seen[0], seen[2]) << streamed;
        EXPECT_EQ(std::get<0>(seen[0][0]), 1u);
        EXPECT_EQ(std::get<1>(seen[0][0]), 9u);
        EXPECT_EQ(std::get<1>(seen[0][3]), 8u);
    }
}

TEST(SearchOneFile, BinaryEmptyAndUtf16) {
    ScratchDir dir;
    std::string early = "needle";
    early.push_back('\0');
    std::string late(9000, 'x');
    late += "needle";
    late.push_back('\0');
    std::string u16 = "\xFF\xFE";
    for (char c : std::string("\xC3\xA9 needle")) {
        (void)c;
    }
    for (char16_t c : std::u16string(u"\u00e9\u4e2d needle")) {
        u16.push_back(static_cast<char>(c & 0xFF));
        u16.push_back(static_cast<char>(c >> 8));
    }
    const auto r = search_paths({dir.write("early", early), dir.write("late", late), dir.write("empty", ""),
                                 dir.write("u16", u16)},
                                "needle");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NE(r[0].path.find("late"), std::string::npos);
    EXPECT_NE(r[1].path.find("u16"), std::string::npos);
    EXPECT_EQ(r[1].matches[0].column, 6u);  // bytes of the UTF-8 text
    EXPECT_EQ(r[1].size, u16.size());
    EXPECT_GT(r[1].mtime_ms, 1'000'000'000'000);
}

TEST(SearchOneFile, PreviewWindows) {
    ScratchDir dir;
    struct Case {
        std::string line;
        uint64_t column;
        uint64_t want_preview_column;
        uint64_t want_size;
    };
    const std::string m = "MATCH";
    const std::vector<Case> cases = {
        {std::string(4091, 'a') + m, 4091, 0, 4096},
        {std::string(4092, 'a') + m, 4092, 4092 - 1024, 1024 + 5},
        {std::string(100, 'a') + m + std::string(9895, 'b'), 100, 0, 100 + 5 + 1024},
        {std::string(5000, 'a') + m + std::string(5000, 'b'), 5000, 3976, 2048 + 5},
    };
    for (const bool streamed : {false, true}) {
        for (const Case& c : cases) {
            FileSearchOptions o;
            if (streamed) o.max_file_bytes = 1000;
            const auto r = search_paths({dir.write("p", c.line + "\n")}, m, o);
            ASSERT_EQ(r.size(), 1u);
            ASSERT_EQ(r[0].matches.size(), 1u);
            const auto& x = r[0].matches[0];
            EXPECT_EQ(x.column, c.column) << streamed;
            EXPECT_EQ(x.preview_column, c.want_preview_column) << streamed << " " << c.line.size();
            EXPECT_EQ(x.preview.size(), c.want_size) << streamed << " " << c.line.size();
            EXPECT_EQ(x.preview, c.line.substr(x.preview_column, x.preview.size()));
        }
    }
    // The window never starts or ends inside a UTF-8 character.
    std::string line;
    while (line.size() < 6000) line += "\xE4\xB8\xAD";
    const uint64_t col = 3000;
    line.insert(col, "X");
    const auto [s, e] = preview_cut(line, 0, line.size(), col, 1);
    EXPECT_NE(static_cast<unsigned char>(line[s]) & 0xC0, 0x80u);
    EXPECT_NE(static_cast<unsigned char>(line[e]) & 0xC0, 0x80u);
    EXPECT_LE(col - s, 1024u);
    EXPECT_LE(e - col - 1, 1024u);
}

TEST(SearchOneFile, StreamedEqualsWholeAndSpansPieces) {
    ScratchDir dir;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "row " + std::to_string(i) + (i % 7 == 0 ? " key\nword" : " plain") + "\r\n";
    const auto p = dir.write("big", text);
    for (const std::string q : {"key", "key\nword", "y\nw"}) {
        FileSearchOptions whole;
        whole.max_file_bytes = 1u << 30;
        FileSearchOptions streamed;
        streamed.max_file_bytes = 97;  // pieces of 97 bytes
        streamed.part_bytes = 0;
        const auto a = search_paths({p}, q, whole);
        const auto b = search_paths({p}, q, streamed);
        ASSERT_EQ(a.size(), 1u) << q;
        ASSERT_EQ(b.size(), 1u) << q;
        ASSERT_EQ(a[0].matches.size(), b[0].matches.size()) << q;
        for (size_t i = 0; i < a[0].matches.size(); ++i) {
            EXPECT_EQ(a[0].matches[i].line, b[0].matches[i].line);
            EXPECT_EQ(a[0].matches[i].column, b[0].matches[i].column);
        }
    }
}

TEST(SearchOneFile, LongStreamedLineKeepsColumnsAndBoundsMemory) {
    ScratchDir dir;
    std::string line(20u << 20, 'z');
    for (uint64_t at : {5ull, 4'000'000ull, 12'345'678ull, (20ull << 20) - 7}) line.replace(at, 6, "needle");
    const auto p = dir.write("line", line);
    FileSearchOptions o;
    o.part_bytes = 0;  // streamed by one worker
    const auto r = search_paths({p}, "needle", o);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].matches.size(), 4u);
    const uint64_t want[] = {5, 4'000'000, 12'345'678, (20ull << 20) - 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[0].matches[i].line, 0u);
        EXPECT_EQ(r[0].matches[i].column, want[i]);
        EXPECT_LE(r[0].matches[i].preview.size(), 2048u + 6);
        EXPECT_EQ(r[0].matches[i].preview, line.substr(r[0].matches[i].preview_column, r[0].matches[i].preview.size()));
    }
}

TEST(SearchOneFile, RegexOverAHugeStreamedLineIsWindowed) {
    ScratchDir dir;
    std::string line(40u << 20, 'q');
    line.replace(3, 4, "ab12");
    line.replace(30u << 20, 4, "ab34");
    FileSearchOptions o;
    o.search.regex = true;
    o.search.case_sensitive = true;
    const auto r = search_paths({dir.write("huge", line)}, "ab[0-9]+", o);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].matches.size(), 2u);
    EXPECT_EQ(r[0].matches[0].column, 3u);
    EXPECT_EQ(r[0].matches[1].column, 30u << 20);
    EXPECT_TRUE(r[0].windowed);
}

TEST(RichFiles, OneQuestionPerExtension) {
    std::vector<std::string> asked;
    TextExtractor ex;
    ex.is_rich = [&](const std::filesystem::path& p) {
        asked.push_back(p.string());
        return p.extension() == ".epub";
    };
    ex.extract = [](const std::filesystem::path&, std::string_view, const std::function<bool()>&) {
        return std::optional<std::string>();
    };
    detail::RichFiles rich(&ex);
    EXPECT_FALSE(rich.is_rich(std::string_view("a.Epub")));
    EXPECT_TRUE(rich.is_rich(std::string_view("b.epub")));
    EXPECT_TRUE(rich.is_rich(std::string_view("c.epub")));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(rich.is_rich(std::string_view(".hidden")));
    EXPECT_FALSE(rich.is_rich(std::string_view("plain")));
    EXPECT_EQ(asked.size(), 3u);  // both have the empty extension
    detail::RichFiles none(nullptr);
    EXPECT_FALSE(none.is_rich(std::string_view("b.epub")));
}

}  // namespace
}  // namespace editor
