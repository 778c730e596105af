#include "editor/folding/indent_folds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/buffer/piece_table.h"
#include "fragmented_piece_table.h"
#include "scratch_dir.h"

namespace editor {
namespace {

using test_support::fragmented_piece_table;

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) text += '\n';
        text += lines[k];
    }
    return text;
}

TEST(IndentFoldsTest, LineIndent) {
    struct Case {
        const char* line;
        int tab_width;
        LineIndent expected;
    };
    const std::vector<Case> cases = {
        {"\t  x", 4, {6, false}},
        {"  \tx", 8, {8, false}},
        {"  \tx", 0, {4, false}},   // a width below 1 counts as 4
        {"\t\tx", -2, {8, false}},
        {"   x  ", 4, {3, false}},
        {"  \t ", 4, {5, true}},    // only blanks
        {"", 4, {0, true}},
        {"   \r", 4, {3, true}},    // a CR ends the walk as a line break
        {"\fx", 4, {0, false}},     // form feed is text
        {"  \vx", 4, {2, false}},
    };
    for (const Case& c : cases) {
        // The line sits between two others and is cut into tiny pieces.
        const PieceTable table = fragmented_piece_table(std::string("top\n") + c.line + "\nbottom", 3, 2);
        EXPECT_EQ(line_indent(table, 1, c.tab_width), c.expected) << '"' << c.line << '"';
    }
    const PieceTable table = fragmented_piece_table("a\n  b\n");
    EXPECT_EQ(line_indent(table, 2, 4), (LineIndent{0, true}));  // the empty last line
    EXPECT_EQ(line_indent(table, 3, 4), (LineIndent{0, true}));  // beyond the end
}

// The fold rules over plain lines, straight from their definitions.
struct Model {
    std::vector<LineIndent> lines;

    explicit Model(const std::vector<std::string>& text, int tab) {
        for (const std::string& line : text) {
            LineIndent indent;
            for (char c : line) {
                if (c == ' ') {
                    indent.columns += 1;
                } else if (c == '\t') {
                    indent.columns += tab - indent.columns % tab;
                } else {
                    if (c != '\r') indent.blank = false;
                    break;
                }
            }
            lines.push_back(indent);
        }
    }
    std::optional<FoldRange> fold(uint32_t h) const {
        if (h >= lines.size() || lines[h].blank) return std::nullopt;
        uint32_t last = h;
        for (uint32_t k = h + 1; k < lines.size(); ++k) {
            if (lines[k].blank) continue;
            if (lines[k].columns <= lines[h].columns) break;
            last = k;
        }
        if (last == h) return std::nullopt;
        return FoldRange{h, last};
    }
    std::optional<FoldRange> innermost(uint32_t line) const {
        std::optional<FoldRange> best;
        for (uint32_t h = 0; h < line && h < lines.size(); ++h) {
            const auto f = fold(h);
            if (f && line <= f->last) best = f;
        }
        return best;
    }
};

TEST(IndentFoldsTest, AgreesWithTheRulesOnRandomDocuments) {
    std::mt19937 rng(5150);
    const std::vector<std::string> leads = {"", "", "  ", "    ", "\t", "  \t", "      ", "\t\t"};
    const std::vector<std::string> bodies = {"x", "word", "", "", " ", "\r", "\t "};
    for (int iter = 0; iter < 150; ++iter) {
        std::vector<std::string> lines;
        for (size_t n = rng() % 40; n > 0; --n) {
            std::string line = leads[rng() % leads.size()] + bodies[rng() % bodies.size()];
            if (rng() % 5 == 0) line += "\r";
            lines.push_back(line);
        }
        const std::string text = join_lines(lines);
        const PieceTable table = fragmented_piece_table(text, static_cast<uint32_t>(iter), 4);
        if (text.size() > 40) {
            ASSERT_GT(table.pieces(table.snapshot()).size(), text.size() / 8);
        }
        const int tab = static_cast<int>(rng() % 6);  // 0 counts as 4
        const Model model(std::vector<std::string>(lines.empty() ? std::vector<std::string>{""} : lines),
                          tab < 1 ? 4 : tab);
        SCOPED_TRACE(testing::Message() << "iter " << iter << " tab " << tab);
        std::vector<FoldRange> all;
        for (uint32_t line = 0; line < model.lines.size() + 2; ++line) {
            const auto expected = model.fold(line);
            ASSERT_EQ(fold_range_at(table, line, tab), expected) << "line " << line;
            ASSERT_EQ(is_fold_header(table, line, tab), expected.has_value()) << "line " << line;
            if (expected) all.push_back(*expected);
            ASSERT_EQ(enclosing_fold_range(table, line, tab), line < model.lines.size() ? model.innermost(line)
                                                                                        : std::nullopt)
                << "line " << line;
        }
        ASSERT_EQ(compute_foldable_ranges(table, tab), all);
    }
}

TEST(IndentFoldsTest, Examples) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        uint32_t line;
        std::optional<FoldRange> fold;
    };
    const std::vector<Case> cases = {
        {"blank line between header and body", {"a", "", "  b", "  c", "", "", "d"}, 0, FoldRange{0, 3}},
        {"only blank lines follow", {"a", "", "  ", "\t"}, 0, std::nullopt},
        {"blank line is not a header", {"", "  b"}, 0, std::nullopt},
        {"equal indent ends nothing", {"a", "b", "  c"}, 0, std::nullopt},
        {"nested header", {"a", "  b", "    c", "  d", "e"}, 1, FoldRange{1, 2}},
        {"outer header", {"a", "  b", "    c", "  d", "e"}, 0, FoldRange{0, 3}},
        {"tab versus spaces", {"  a", "\tb"}, 0, FoldRange{0, 1}},
        {"CRLF lines", {"a\r", "  b\r", "c"}, 0, FoldRange{0, 1}},
    };
    for (const Case& c : cases) {
        const PieceTable table = fragmented_piece_table(join_lines(c.lines), 9, 3);
        EXPECT_EQ(fold_range_at(table, c.line, 4), c.fold) << c.name;
        EXPECT_EQ(is_fold_header(table, c.line, 4), c.fold.has_value()) << c.name;
    }
}

TEST(IndentFoldsTest, EnclosingFold) {
    const std::vector<std::string> lines = {"a", "", "  b", "    c", "", "  d", "", "e", "  f", "", ""};
    const PieceTable table = fragmented_piece_table(join_lines(lines), 4, 3);
    struct Case {
        uint32_t line;
        std::optional<FoldRange> expected;
    };
    const std::vector<Case> cases = {
        {0, std::nullopt},
        {1, FoldRange{0, 5}},  // blank between a header and its body
        {2, FoldRange{0, 5}},
        {3, FoldRange{2, 3}},
        {4, FoldRange{0, 5}},  // blank after an inner block, inside the outer one
        {5, FoldRange{0, 5}},
        {6, std::nullopt},     // blank between two top-level blocks
        {7, std::nullopt},     // indent 0
        {8, FoldRange{7, 8}},
        {9, std::nullopt},     // trailing blank lines are in no fold
        {10, std::nullopt},
        {11, std::nullopt},    // beyond the end
    };
    for (const Case& c : cases) EXPECT_EQ(enclosing_fold_range(table, c.line, 4), c.expected) << "line " << c.line;
}

std::string blank_run_document(size_t blanks) {
    std::string text = "a\n";
    text.append(blanks, '\n');
    text += "  b\nc\n";
    return text;
}

TEST(IndentFoldsTest, BlankRunsAreBounded) {
    {
        // The deeper line is the 4,097th line after the header: too far to
        // make it a header, near enough for the fold to reach it.
        const PieceTable table = fragmented_piece_table(blank_run_document(4096), 2, 7);
        EXPECT_FALSE(is_fold_header(table, 0, 4));
        EXPECT_EQ(fold_range_at(table, 0, 4), (FoldRange{0, 4097}));
        EXPECT_EQ(compute_foldable_ranges(table, 4), (std::vector<FoldRange>{{0, 4097}}));
        EXPECT_EQ(enclosing_fold_range(table, 1, 4), (FoldRange{0, 4097}));
    }
    {
        const PieceTable table = fragmented_piece_table(blank_run_document(4097), 2, 7);
        EXPECT_EQ(fold_range_at(table, 0, 4), std::nullopt);
        EXPECT_EQ(compute_foldable_ranges(table, 4), (std::vector<FoldRange>{{0, 4098}}));
    }
    {
        PieceTable table(blank_run_document(20000));
        const uint64_t before = detail::fold_lines_examined();
        EXPECT_FALSE(is_fold_header(table, 0, 4));
        EXPECT_LE(detail::fold_lines_examined() - before, kFoldLookahead + 1);
    }
}

// A mapped file cut underneath: the folds that need the lost lines are not
// answered from the lines read before the fault.
TEST(IndentFoldsTest, AReadFaultGivesNoFolds) {
    // A header at line 0 whose body runs over 5 MiB; the file then keeps 1 MiB.
    std::string text = "namespace outer {\n";
    for (int i = 0; text.size() < 5u << 20; ++i) {
        text += (i % 50 == 0 ? "  block " : "    \xd0\xb7\xd0\xbd\xd0\xb0\xd1\x87\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb5 ") +
                std::to_string(i) + "\n";
    }
    text += "}\n";
    ScratchDir dir;
    const auto path = dir.write("cut.txt", text);
    PieceTable table;
    ASSERT_TRUE(table.load_from_file(path, 1));
    ASSERT_TRUE(table.finalize_lines());
    ASSERT_TRUE(fold_range_at(table, 0, 4).has_value());
    const uint32_t deep_line = table.line_at(3u << 20);
    ASSERT_EQ(::truncate(path.c_str(), 1 << 20), 0);

    EXPECT_EQ(line_indent(table, deep_line, 4), (LineIndent{0, true, true}));
    EXPECT_EQ(fold_range_at(table, 0, 4), std::nullopt);
    EXPECT_TRUE(compute_foldable_ranges(table, 4).empty());
    EXPECT_EQ(enclosing_fold_range(table, deep_line, 4), std::nullopt);
    EXPECT_TRUE(table.read_faulted());
    // A header decided inside the pages still there is still one.
    EXPECT_TRUE(is_fold_header(table, 0, 4));
}

}  // namespace
}  // namespace editor
