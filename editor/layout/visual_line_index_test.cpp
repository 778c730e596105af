#include "editor/layout/visual_line_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace editor::layout {
namespace {

// The plain meaning of every query, from running sums.
struct Model {
    std::vector<int32_t> rows;

    uint64_t before(uint32_t line) const {
        uint64_t sum = 0;
        for (size_t k = 0; k < rows.size() && k < line; ++k) sum += static_cast<uint64_t>(rows[k]);
        return sum;
    }
    // The first line whose rows reach past `row`; rows past the end show the last line.
    std::vector<uint32_t> line_of_each_row() const {
        std::vector<uint32_t> out;
        for (size_t k = 0; k < rows.size(); ++k) out.insert(out.end(), static_cast<size_t>(rows[k]), static_cast<uint32_t>(k));
        return out;
    }
};

void expect_agrees(const VisualLineIndex& index, const Model& model) {
    const uint64_t total = model.before(static_cast<uint32_t>(model.rows.size()));
    ASSERT_EQ(index.total_rows(), total);
    uint64_t sum = 0;
    for (uint32_t line = 0; line <= model.rows.size() + 2; ++line) {
        ASSERT_EQ(index.visual_lines_before(line), sum) << "line " << line;
        ASSERT_EQ(index.row_count(line), line < model.rows.size() ? model.rows[line] : 0);
        if (line < model.rows.size()) sum += static_cast<uint64_t>(model.rows[line]);
    }
    const std::vector<uint32_t> line_of = model.line_of_each_row();
    const uint32_t last = model.rows.empty() ? 0 : static_cast<uint32_t>(model.rows.size() - 1);
    for (int row = -2; row <= static_cast<int>(total) + 3; ++row) {
        const uint32_t expected = row < 0 ? 0 : row < static_cast<int>(line_of.size()) ? line_of[row] : last;
        ASSERT_EQ(index.paragraph_at_visual_line(row), expected) << "row " << row;
    }
}

TEST(VisualLineIndexTest, Examples) {
    VisualLineIndex index;
    index.reset({1, 0, 0, 2});
    EXPECT_EQ(index.paragraph_at_visual_line(0), 0u);
    EXPECT_EQ(index.paragraph_at_visual_line(1), 3u);
    EXPECT_EQ(index.paragraph_at_visual_line(2), 3u);
    EXPECT_EQ(index.paragraph_at_visual_line(5), 3u);
    EXPECT_EQ(index.paragraph_at_visual_line(-1), 0u);
    EXPECT_EQ(index.visual_lines_before(3), 1u);
    EXPECT_EQ(index.total_rows(), 3u);
    index.update(9, 5);
    EXPECT_EQ(index.total_rows(), 3u);
    EXPECT_EQ(index.row_count(9), 0);
}

TEST(VisualLineIndexTest, EmptyIndexAnswersZero) {
    VisualLineIndex never_reset;
    VisualLineIndex reset_empty;
    reset_empty.reset({3, 1});
    reset_empty.reset({});
    for (const VisualLineIndex* empty : {&never_reset, &reset_empty}) {
        EXPECT_EQ(empty->paragraph_at_visual_line(0), 0u);
        EXPECT_EQ(empty->paragraph_at_visual_line(7), 0u);
        EXPECT_EQ(empty->paragraph_at_visual_line(-3), 0u);
        EXPECT_EQ(empty->visual_lines_before(0), 0u);
        EXPECT_EQ(empty->visual_lines_before(5), 0u);
        EXPECT_EQ(empty->row_count(0), 0);
        EXPECT_EQ(empty->total_rows(), 0u);
    }
}

TEST(VisualLineIndexTest, AgreesWithLinearScansOnRandomCounts) {
    std::mt19937 rng(77);
    for (int iter = 0; iter < 200; ++iter) {
        Model model;
        // Sizes around whole blocks of 64 lines as well as small ones.
        const size_t n = iter % 3 == 0 ? 64 * (1 + rng() % 5) + rng() % 3 - 1 : rng() % 70;
        const int zero_share = static_cast<int>(rng() % 4);  // up to 3 in 4 lines hidden
        for (size_t k = 0; k < n; ++k) {
            model.rows.push_back(static_cast<int>(rng() % 4) < zero_share ? 0 : static_cast<int32_t>(1 + rng() % 5));
        }
        VisualLineIndex index;
        index.reset(model.rows);
        SCOPED_TRACE(iter);
        expect_agrees(index, model);
        for (int edit = 0; edit < 40 && n > 0; ++edit) {
            const uint32_t line = static_cast<uint32_t>(rng() % (n + 2));
            const int count = rng() % 3 == 0 ? 0 : static_cast<int>(1 + rng() % 6);
            index.update(line, count);
            if (line < n) model.rows[line] = count;
        }
        expect_agrees(index, model);
    }
}

// Splices across block and tree boundaries, growing, shrinking and emptying
// the index, each checked against the plain sums.
TEST(VisualLineIndexTest, SpliceAgreesWithThePlainSums) {
    std::mt19937 rng(7);
    for (int iter = 0; iter < 60; ++iter) {
        SCOPED_TRACE(iter);
        Model model;
        model.rows.resize(rng() % 700);
        for (int32_t& r : model.rows) r = rng() % 4 == 0 ? 0 : static_cast<int32_t>(1 + rng() % 5);
        VisualLineIndex index;
        index.reset(model.rows);
        for (int edit = 0; edit < 12; ++edit) {
            const size_t n = model.rows.size();
            const auto line = static_cast<uint32_t>(rng() % (n + 3));
            const size_t removed = rng() % 5 == 0 ? rng() % 300 : rng() % 4;
            std::vector<int32_t> inserted(rng() % 5 == 0 ? rng() % 300 : rng() % 4);
            for (int32_t& r : inserted) r = static_cast<int32_t>(rng() % 4);
            index.splice(line, removed, inserted);
            const size_t at = std::min<size_t>(line, n);
            const size_t gone = std::min(removed, n - at);
            model.rows.erase(model.rows.begin() + static_cast<std::ptrdiff_t>(at),
                             model.rows.begin() + static_cast<std::ptrdiff_t>(at + gone));
            model.rows.insert(model.rows.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
            ASSERT_EQ(index.line_count(), model.rows.size());
            expect_agrees(index, model);
            // Later updates still reach the right tree entries.
            if (!model.rows.empty()) {
                const auto some = static_cast<uint32_t>(rng() % model.rows.size());
                index.update(some, 3);
                model.rows[some] = 3;
                expect_agrees(index, model);
            }
        }
    }
}

// The uniform form answers as the stored form of the same counts, stays
// uniform (holding nothing) while every count is one, and turns into the
// stored form at the first other count without losing any line.
TEST(VisualLineIndexTest, UniformIndexAgreesWithStoredOnesAndStoresNothing) {
    std::mt19937 rng(23);
    for (int iter = 0; iter < 60; ++iter) {
        SCOPED_TRACE(iter);
        const size_t n = iter % 4 == 0 ? 64 * (1 + rng() % 4) + rng() % 3 - 1 : rng() % 200;
        Model model;
        model.rows.assign(n, 1);
        VisualLineIndex index;
        index.reset({4, 0, 2});  // whatever was there before goes
        index.reset_uniform(n);
        EXPECT_TRUE(index.is_uniform());
        EXPECT_EQ(index.memory_bytes(), 0u);
        expect_agrees(index, model);
        for (int edit = 0; edit < 10; ++edit) {
            const size_t lines = model.rows.size();
            const auto line = static_cast<uint32_t>(rng() % (lines + 3));
            if (rng() % 2 == 0) {
                // Counts of one keep it uniform; others (from the fourth edit) store it.
                const int count = edit >= 4 && rng() % 2 == 0 ? static_cast<int>(rng() % 4) : 1;
                index.update(line, count);
                if (line < lines) model.rows[line] = count;
            } else {
                const size_t removed = rng() % 6;
                std::vector<int32_t> inserted(rng() % 6, 1);
                if (edit >= 4 && !inserted.empty() && rng() % 2 == 0) inserted.front() = 2;
                index.splice(line, removed, inserted);
                const size_t at = std::min<size_t>(line, lines);
                const size_t gone = std::min(removed, lines - at);
                model.rows.erase(model.rows.begin() + static_cast<std::ptrdiff_t>(at),
                                 model.rows.begin() + static_cast<std::ptrdiff_t>(at + gone));
                model.rows.insert(model.rows.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(),
                                  inserted.end());
            }
            const bool all_one = std::all_of(model.rows.begin(), model.rows.end(), [](int32_t r) { return r == 1; });
            if (edit < 4) {
                EXPECT_TRUE(index.is_uniform());
            }
            if (!index.is_uniform()) {
                EXPECT_GT(index.memory_bytes(), 0u);
            }
            if (!all_one) {
                EXPECT_FALSE(index.is_uniform());
            }
            ASSERT_EQ(index.line_count(), model.rows.size());
            expect_agrees(index, model);
        }
    }
}

TEST(VisualLineIndexTest, UniformIndexOfManyLinesNeedsNoCounts) {
    // 200 M lines of one row: as many as a 5 GiB file of short lines.
    constexpr size_t kLines = 200'000'000;
    VisualLineIndex index;
    index.reset_uniform(kLines);
    EXPECT_EQ(index.memory_bytes(), 0u);
    EXPECT_EQ(index.total_rows(), kLines);
    EXPECT_EQ(index.paragraph_at_visual_line(150'000'000), 150'000'000u);
    EXPECT_EQ(index.paragraph_at_visual_line(INT32_MAX), kLines - 1);
    EXPECT_EQ(index.visual_lines_before(kLines + 5), kLines);
    EXPECT_EQ(index.row_count(kLines - 1), 1);
    EXPECT_EQ(index.row_count(kLines), 0);
}

TEST(VisualLineIndexTest, TotalRowsSaturates) {
    constexpr int32_t kBig = std::numeric_limits<int32_t>::max();
    VisualLineIndex index;
    index.reset({kBig, kBig, kBig});
    EXPECT_EQ(index.total_rows(), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(index.visual_lines_before(3), 3ull * static_cast<uint64_t>(kBig));
    EXPECT_EQ(index.paragraph_at_visual_line(kBig), 1u);
    EXPECT_EQ(index.paragraph_at_visual_line(kBig - 1), 0u);
    index.update(1, 0);
    index.update(2, 0);
    EXPECT_EQ(index.total_rows(), static_cast<uint32_t>(kBig));
}

}  // namespace
}  // namespace editor::layout
