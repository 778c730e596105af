#include "editor/folding/fold_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace editor {
namespace {

// Hidden lines marked one by one.
struct Model {
    std::vector<bool> hidden;
    std::vector<FoldRange> folds;

    Model(const std::vector<FoldRange>& collapsed, uint32_t n) : hidden(n, false), folds(collapsed) {
        std::sort(folds.begin(), folds.end(), [](const FoldRange& a, const FoldRange& b) {
            return a.header != b.header ? a.header < b.header : a.last < b.last;
        });
        for (const FoldRange& f : collapsed) {
            for (uint64_t line = uint64_t{f.header} + 1; line <= f.last && line < n; ++line) hidden[line] = true;
        }
    }
    bool is_hidden(uint32_t line) const { return line < hidden.size() && hidden[line]; }
    uint32_t visible() const {
        uint32_t count = 0;
        for (bool h : hidden) count += !h;
        return count;
    }
    uint32_t doc_line_at(int row) const {
        std::vector<uint32_t> lines;
        for (uint32_t k = 0; k < hidden.size(); ++k) {
            if (!hidden[k]) lines.push_back(k);
        }
        const uint32_t r = row < 0 ? 0 : static_cast<uint32_t>(row);
        if (r < lines.size()) return lines[r];
        return static_cast<uint32_t>(hidden.size() + (r - lines.size()));
    }
    uint32_t visible_row_of(uint32_t line) const {
        while (is_hidden(line)) --line;  // up to the header
        uint32_t row = 0;
        for (uint32_t k = 0; k < line; ++k) row += !is_hidden(k);
        return row;
    }
    std::optional<FoldRange> enclosing(uint32_t line) const {
        for (const FoldRange& f : folds) {
            if (f.header < line && line <= f.last) return f;
        }
        return std::nullopt;
    }
};

TEST(FoldViewTest, Example) {
    const FoldView view({{4, 8}, {2, 5}}, 10);
    EXPECT_EQ(view.hidden(), (std::vector<FoldView::Hidden>{{3, 8}}));
    EXPECT_EQ(view.folds(), (std::vector<FoldRange>{{2, 5}, {4, 8}}));
    EXPECT_EQ(view.visible_rows(), 4u);
    EXPECT_EQ(view.doc_line_at(3), 9u);
    EXPECT_EQ(view.visible_row_of(6), 2u);
    EXPECT_EQ(view.enclosing(6), (FoldRange{4, 8}));
    EXPECT_EQ(view.enclosing(5), (FoldRange{2, 5}));
}

TEST(FoldViewTest, ClipsToTheDocumentAndMergesAdjacentSpans) {
    EXPECT_EQ(FoldView({{7, 100}}, 10).hidden(), (std::vector<FoldView::Hidden>{{8, 9}}));
    EXPECT_TRUE(FoldView({{9, 12}}, 10).hidden().empty());  // a fold on the last line hides nothing
    EXPECT_TRUE(FoldView({{3, 8}}, 0).hidden().empty());
    EXPECT_EQ(FoldView({{1, 3}, {3, 6}}, 10).hidden(), (std::vector<FoldView::Hidden>{{2, 6}}));  // adjacent
    EXPECT_EQ(FoldView({{1, 3}, {4, 6}}, 10).hidden(), (std::vector<FoldView::Hidden>{{2, 3}, {5, 6}}));
    EXPECT_EQ(FoldView({{1, 3}, {5, 6}}, 10).hidden(), (std::vector<FoldView::Hidden>{{2, 3}, {6, 6}}));
    const uint32_t kMax = std::numeric_limits<uint32_t>::max();
    const FoldView edge({{kMax, kMax}, {kMax - 1, kMax}}, kMax);
    EXPECT_TRUE(edge.hidden().empty());
    EXPECT_EQ(edge.visible_rows(), kMax);
}

TEST(FoldViewTest, SameFoldsAs) {
    const FoldView a({{2, 5}, {4, 8}}, 10);
    EXPECT_TRUE(a.same_folds_as(FoldView({{4, 8}, {2, 5}}, 10)));
    EXPECT_TRUE(a.same_folds_as(FoldView({{4, 8}, {2, 5}}, 20)));  // the line count is not compared
    EXPECT_FALSE(a.same_folds_as(FoldView({{2, 8}}, 10)));          // same span, other folds
    EXPECT_FALSE(a.same_folds_as(FoldView({{2, 5}, {4, 8}}, 7)));   // other span
}

TEST(FoldViewTest, MappingAgreesWithMarkedLinesOnRandomFolds) {
    std::mt19937 rng(31337);
    for (int iter = 0; iter < 400; ++iter) {
        const uint32_t n = static_cast<uint32_t>(rng() % 40);
        std::vector<FoldRange> folds;
        for (size_t k = rng() % 6; k > 0; --k) {
            const uint32_t header = static_cast<uint32_t>(rng() % (n + 3));
            const uint32_t last = static_cast<uint32_t>(std::max<int64_t>(0, int64_t{header} - 2 + rng() % 12));
            folds.push_back({header, last});
        }
        const FoldView view(folds, n);
        const Model model(folds, n);
        SCOPED_TRACE(testing::Message() << "iter " << iter << " n " << n);
        ASSERT_EQ(view.line_count(), n);
        ASSERT_EQ(view.visible_rows(), model.visible());
        for (size_t k = 0; k < view.hidden().size(); ++k) {
            ASSERT_LE(view.hidden()[k].first, view.hidden()[k].last);
            if (k > 0) {
                ASSERT_GT(view.hidden()[k].first, view.hidden()[k - 1].last + 1);
            }
        }
        for (uint32_t line = 0; line < n + 3; ++line) {
            ASSERT_EQ(view.is_hidden(line), model.is_hidden(line)) << "line " << line;
            ASSERT_EQ(view.visible_row_of(line), model.visible_row_of(line)) << "line " << line;
            ASSERT_EQ(view.enclosing(line), model.enclosing(line)) << "line " << line;
        }
        for (int row = -2; row < static_cast<int>(n) + 3; ++row) {
            ASSERT_EQ(view.doc_line_at(row), model.doc_line_at(row)) << "row " << row;
        }
    }
}

}  // namespace
}  // namespace editor
