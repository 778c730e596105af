#include "editor/layout/layout_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/folding/fold_view.h"
#include "fake_layout.h"

namespace editor::layout {
namespace {

using test_support::CodePointSegmenter;
using test_support::FixedAdvanceMeasurer;

// A measurer whose font can change under the manager.
class SwitchableMeasurer : public FixedAdvanceMeasurer {
public:
    SwitchableMeasurer() : FixedAdvanceMeasurer(10, 8) {}
    uint64_t generation() const override { return generation_; }
    void bump() { ++generation_; }

private:
    uint64_t generation_ = 1;
};

// Records what the layout asked to segment: how often each text, and the
// largest piece.
class RecordingSegmenter : public CodePointSegmenter {
public:
    void segment(std::string_view text, std::vector<GraphemeInfo>& out) const override {
        if (text.size() < 256) ++calls[std::string(text)];
        largest = std::max<uint64_t>(largest, text.size());
        total += text.size();
        CodePointSegmenter::segment(text, out);
    }
    int count(const std::string& text) const {
        const auto it = calls.find(text);
        return it == calls.end() ? 0 : it->second;
    }
    void forget() {
        calls.clear();
        largest = 0;
        total = 0;
    }
    mutable std::map<std::string, int> calls;
    mutable uint64_t largest = 0;
    mutable uint64_t total = 0;
};

std::string numbered_lines(int n, const std::string& body) {
    std::string text;
    for (int k = 0; k < n; ++k) text += "l" + std::to_string(k) + body + (k + 1 < n ? "\n" : "");
    return text;
}

class LayoutManagerTest : public ::testing::Test {
protected:
    void open(const std::string& text, int tab_width = 4) {
        subscription.reset();
        manager.reset();
        document.replace_all(text);
        manager = std::make_unique<LayoutManager>(document, measurer, segmenter, tab_width);
        subscription = document.add_listener([this](const Document::Change& c) { manager->on_text_changed(c); });
    }
    // Wrap on at `width`, each letter 10 px, each space 8 px.
    void wrap_at(double width) {
        manager->set_wrap_enabled(true);
        manager->on_width_changed(width);
    }
    uint64_t line_start(uint32_t line) const { return document.table.offset_of_line(line); }

    SwitchableMeasurer measurer;
    RecordingSegmenter segmenter;
    Document document;
    std::unique_ptr<LayoutManager> manager;
    Document::Subscription subscription;
};

TEST_F(LayoutManagerTest, StartsUnwrappedWithOneRowPerLine) {
    open("alpha\nbeta beta beta beta\ngamma");
    EXPECT_FALSE(manager->wrap_enabled());
    EXPECT_EQ(manager->wrap_width(), 1e9f);
    EXPECT_EQ(manager->effective_wrap_width(), 1e9f);
    EXPECT_EQ(manager->revision(), 1u);
    EXPECT_EQ(manager->indent_generation(), 1u);
    EXPECT_EQ(manager->stamps().layout_generation, manager->layout_generation());
    EXPECT_EQ(manager->total_rows(), 3u);
    const RowRef row = manager->row_at(2);
    EXPECT_EQ(row.line, 2u);
    EXPECT_EQ(row.paragraph, 2u);
    EXPECT_EQ(row.sub_row, 0);
    EXPECT_TRUE(row.first);
    EXPECT_EQ(row.start, 0u);
    EXPECT_EQ(row.end, 5u);
    // Rows past the end show the last line; a line past the end is empty.
    EXPECT_EQ(manager->row_at(99).line, 2u);
    EXPECT_EQ(manager->x_at(7, 0, 3), 0.0f);
    EXPECT_EQ(manager->byte_at_x(7, 0, 30), 0u);
    EXPECT_EQ(manager->layout_of(7).lines.size(), 1u);
}

TEST_F(LayoutManagerTest, LineTextDropsOneLineBreak) {
    open("one\r\ntwo\n\nlast");
    EXPECT_EQ(manager->line_text(0), "one");
    EXPECT_EQ(manager->line_text(2), "");
    EXPECT_EQ(manager->line_text(3), "last");
    EXPECT_EQ(manager->line_text(4), "");
    EXPECT_EQ(manager->line_length(0), 3u);
}

TEST_F(LayoutManagerTest, WrappedLinesCountOneRowUntilTheirRowsAreKnown) {
    // Line 1 is 5 words of 40 px plus spaces: three rows at 100 px.
    open("short\naaaa bbbb cccc dddd eeee\nend");
    wrap_at(100);
    EXPECT_EQ(manager->total_rows(), 3u);
    EXPECT_EQ(manager->effective_rows(1), 1);
    EXPECT_EQ(manager->layout_of(1).lines.size(), 3u);  // laid out now
    EXPECT_EQ(manager->effective_rows(1), 3);
    EXPECT_EQ(manager->total_rows(), 3u);  // the index is not touched by a query
    manager->on_folds_changed();           // a rebuild takes the cached count
    EXPECT_EQ(manager->total_rows(), 5u);
    EXPECT_EQ(manager->row_at(3).line, 1u);
    EXPECT_EQ(manager->row_at(3).sub_row, 2);
    EXPECT_EQ(manager->row_at(3).start, 20u);
    EXPECT_FALSE(manager->row_at(3).first);
    EXPECT_EQ(manager->first_visual_row_of(2), 4);

    // Turning wrap off makes every line one row again, however long.
    manager->set_wrap_enabled(false);
    EXPECT_EQ(manager->total_rows(), 3u);
    manager->set_wrap_enabled(true);
    manager->lay_out_all();
    EXPECT_EQ(manager->total_rows(), 5u);
}

TEST_F(LayoutManagerTest, SettingChangesInvalidateOnlyWhenTheyChangeSomething) {
    open("a\tb\nxy");
    struct Case {
        int given;
        int stored;
    };
    for (const Case c : {Case{0, 4}, Case{-3, 4}, Case{8, 8}, Case{1, 1}}) {
        manager->set_tab_width(c.given);
        EXPECT_EQ(manager->tab_width(), c.stored) << c.given;
    }
    EXPECT_EQ(LayoutManager(document, measurer, segmenter, -3).tab_width(), 4);

    const auto unchanged = [&](auto&& change, const char* what) {
        const uint64_t before = manager->layout_generation();
        change();
        EXPECT_EQ(manager->layout_generation(), before) << what;
    };
    const auto changed = [&](auto&& change, const char* what) {
        const uint64_t before = manager->layout_generation();
        change();
        EXPECT_GT(manager->layout_generation(), before) << what;
    };
    unchanged([&] { manager->set_tab_width(1); }, "same tab width");
    changed([&] { manager->set_tab_width(4); }, "tab width");
    unchanged([&] { manager->on_width_changed(1e9f); }, "same width");
    changed([&] { manager->on_width_changed(300); }, "width while unwrapped");
    unchanged([&] { manager->set_wrap_enabled(false); }, "same wrap");
    changed([&] { manager->set_cell_grid(true); }, "cell grid");
    unchanged([&] { manager->set_cell_grid(true); }, "same cell grid");
    changed([&] { manager->set_wrap_indent_mode(WrapIndentMode::Deep); }, "indent mode");
    EXPECT_EQ(manager->indent_generation(), 2u);
    changed([&] { manager->on_font_changed(); }, "font");

    // With wrap off the width still clears the cache: the next query lays
    // out again.
    manager->layout_of(1);
    segmenter.forget();
    manager->layout_of(1);
    EXPECT_EQ(segmenter.count("xy"), 0);
    manager->on_width_changed(200);
    manager->layout_of(1);
    EXPECT_EQ(segmenter.count("xy"), 1);
}

TEST_F(LayoutManagerTest, EffectiveWidthIsNeverNarrowerThanOneCell) {
    open("abc");
    wrap_at(3);
    EXPECT_EQ(manager->effective_wrap_width(), 8.0f);
    EXPECT_EQ(manager->stamps().width, 8.0f);
}

TEST_F(LayoutManagerTest, TypingInALineLaysOutThatLineAgainOnly) {
    open(numbered_lines(10, " word word"));
    wrap_at(60);
    manager->lay_out_all();
    const uint32_t rows_before = manager->total_rows();
    segmenter.forget();
    ASSERT_TRUE(document.insert(line_start(7) + 2, "Q", 0));
    // Line 7 was laid out again at once (its count is exact), nothing else.
    EXPECT_EQ(segmenter.count("l7Q word word"), 1);
    EXPECT_EQ(segmenter.calls.size(), 1u);
    for (uint32_t line = 0; line < 10; ++line) manager->layout_of(line);
    EXPECT_EQ(segmenter.calls.size(), 1u);
    EXPECT_EQ(manager->total_rows(), rows_before);

    // A word long enough for a new row shows in the total at once.
    ASSERT_TRUE(document.insert(line_start(3) + 2, " abc", 0));
    EXPECT_EQ(manager->total_rows(), rows_before + 1);
}

TEST_F(LayoutManagerTest, InsertedLineBreaksRenumberTheCachedLines) {
    open(numbered_lines(10, " text"));
    wrap_at(500);
    manager->lay_out_all();
    segmenter.forget();
    ASSERT_TRUE(document.insert(line_start(7) + 2, "\n", 0));
    EXPECT_EQ(manager->total_rows(), 11u);
    // Lines after the edit kept their layouts under their new numbers; the
    // two halves of line 7 and the lines before are the only ones left to lay
    // out (the edited one was dropped, the new one never existed).
    EXPECT_EQ(manager->layout_of(9).lines[0].end, std::string("l8 text").size());
    EXPECT_EQ(manager->layout_of(10).lines[0].end, std::string("l9 text").size());
    EXPECT_EQ(segmenter.count("l8 text"), 0);
    EXPECT_EQ(segmenter.count("l9 text"), 0);
    EXPECT_EQ(manager->line_text(8), " text");
    EXPECT_EQ(manager->layout_of(8).lines[0].end, 5u);
    EXPECT_EQ(segmenter.count(" text"), 1);

    // Erasing the break renumbers them back.
    document.erase(line_start(7) + 2, 1, 0);
    EXPECT_EQ(manager->total_rows(), 10u);
    segmenter.forget();
    manager->layout_of(9);
    EXPECT_EQ(segmenter.count("l9 text"), 0);
}

TEST_F(LayoutManagerTest, EditsRaiseTheRevisionAndStaleResultsAreRefused) {
    open("aaaa bbbb cccc\nx");
    wrap_at(100);
    ParagraphLayout background = wrap_paragraph("aaaa bbbb cccc", 100, measurer, segmenter, 4, WrapIndentMode::None, false);
    const LayoutStamps prepared = manager->stamps();
    manager->on_text_changed(Document::Change{Document::Change::kLineIndex, 0, {}});
    manager->on_text_changed(Document::Change{Document::Change::kEncoding, 0, {}});
    EXPECT_EQ(manager->revision(), 1u);
    ASSERT_TRUE(document.insert(document.table.size(), "y", 0));
    EXPECT_EQ(manager->revision(), 2u);
    EXPECT_FALSE(manager->ingest(0, background, prepared));
    EXPECT_EQ(manager->ingest_row_counts(0, {2, 1}, prepared), 0);
    EXPECT_EQ(manager->total_rows(), 2u);
    EXPECT_TRUE(manager->ingest(0, background, manager->stamps()));
    EXPECT_EQ(manager->total_rows(), 3u);
    EXPECT_EQ(manager->effective_rows(0), 2);
}

// A result must match every stamp of the manager at delivery; any change made
// after the request was prepared refuses it without effect.
TEST_F(LayoutManagerTest, IngestRefusesResultsPreparedUnderOtherSettings) {
    struct Case {
        const char* name;
        std::function<void(LayoutManager&, SwitchableMeasurer&, LayoutStamps&)> after_prepare;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"current", [](LayoutManager&, SwitchableMeasurer&, LayoutStamps&) {}, true},
        {"other width", [](LayoutManager&, SwitchableMeasurer&, LayoutStamps& s) { s.width = std::nextafter(s.width, 0.f); }, false},
        {"stale measurer", [](LayoutManager&, SwitchableMeasurer& m, LayoutStamps&) { m.bump(); }, false},
        {"indent mode", [](LayoutManager& lm, SwitchableMeasurer&, LayoutStamps&) { lm.set_wrap_indent_mode(WrapIndentMode::Same); }, false},
        // A tab-width or cell-grid change moves no measurer and no indent
        // generation; only the layout generation tells.
        {"tab width", [](LayoutManager& lm, SwitchableMeasurer&, LayoutStamps&) { lm.set_tab_width(8); }, false},
        {"cell grid", [](LayoutManager& lm, SwitchableMeasurer&, LayoutStamps&) { lm.set_cell_grid(true); }, false},
        {"all layouts invalidated", [](LayoutManager& lm, SwitchableMeasurer&, LayoutStamps&) { lm.invalidate_all_layouts(); }, false},
    };
    for (const Case& c : cases) {
        open("aaaa\tbbbb cccc\nx\ny");
        wrap_at(100);
        const ParagraphLayout background =
            wrap_paragraph("aaaa\tbbbb cccc", 100, measurer, segmenter, 4, WrapIndentMode::None, false);
        LayoutStamps stamps = manager->stamps();
        c.after_prepare(*manager, measurer, stamps);
        const uint32_t total = manager->total_rows();
        EXPECT_EQ(manager->ingest(0, background, stamps), c.accepted) << c.name;
        EXPECT_EQ(manager->ingest_row_counts(1, {4, 4}, stamps) > 0, c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(manager->total_rows(), total) << c.name;
            EXPECT_EQ(manager->effective_rows(0), 1) << c.name;
        }
    }
    open("a\nb");
    wrap_at(100);
    EXPECT_FALSE(manager->ingest(2, wrap_paragraph("c", 100, measurer, segmenter, 4, WrapIndentMode::None, false),
                                 manager->stamps()));
    EXPECT_FALSE(manager->ingest(0, ParagraphLayout{}, manager->stamps()));
    EXPECT_EQ(manager->ingest_row_counts(0, {}, manager->stamps()), 0);
}

TEST_F(LayoutManagerTest, ResultsForAnotherManagerAreRefused) {
    open("aaaa bbbb\nx");
    wrap_at(60);
    const LayoutStamps first = manager->stamps();
    open("cccc dddd\ny");  // the view binds another document
    wrap_at(60);
    EXPECT_EQ(manager->revision(), first.revision);
    EXPECT_EQ(manager->ingest_row_counts(0, {5}, first), 0);
}

TEST_F(LayoutManagerTest, RowCountsAreTakenUpToTheLastLineAndHiddenLinesGetNone) {
    open(numbered_lines(10, ""));
    wrap_at(100);
    const FoldView folds({FoldRange{7, 8}}, 10);
    ASSERT_TRUE(manager->set_fold_view(&folds));
    EXPECT_EQ(manager->ingest_row_counts(8, {3, 2, 9, 9, 9}, manager->stamps()), 2);
    EXPECT_EQ(manager->row_index().row_count(8), 0);
    EXPECT_EQ(manager->row_index().row_count(9), 2);
    EXPECT_EQ(manager->total_rows(), 8u + 0u + 2u);
    EXPECT_EQ(manager->ingest_row_counts(0, {3}, manager->stamps()), 1);
    EXPECT_EQ(manager->total_rows(), 12u);
}

TEST_F(LayoutManagerTest, FoldViewsRebuildOnlyWhenTheyDiffer) {
    open(numbered_lines(10, ""));
    const FoldView folds({FoldRange{2, 5}}, 10);
    EXPECT_TRUE(manager->set_fold_view(&folds));
    EXPECT_EQ(manager->total_rows(), 7u);
    const FoldView same({FoldRange{2, 5}}, 10);
    EXPECT_FALSE(manager->set_fold_view(&same));
    EXPECT_TRUE(manager->set_fold_view(nullptr));
    EXPECT_EQ(manager->total_rows(), 10u);
    EXPECT_FALSE(manager->set_fold_view(nullptr));
}

TEST_F(LayoutManagerTest, RowIndexIsBuiltOnceAfterTheViewsSettings) {
    open(numbered_lines(500, " words that wrap at a narrow width"));
    // What binding a document does: every setting, then the first question.
    manager->set_wrap_enabled(true);
    manager->set_wrap_indent_mode(WrapIndentMode::Same);
    manager->set_cell_grid(true);
    const FoldView folds({FoldRange{10, 20}}, 500);
    EXPECT_TRUE(manager->set_fold_view(&folds));
    manager->on_width_changed(120);
    EXPECT_EQ(manager->row_index_builds(), 0u);
    EXPECT_EQ(manager->total_rows(), 490u);
    EXPECT_EQ(manager->row_at(11).line, 21u);
    EXPECT_EQ(manager->row_index_builds(), 1u);
    // Edits and background results keep it; a new setting builds it once more.
    ASSERT_TRUE(document.insert(line_start(3), "more words ", 0));
    EXPECT_EQ(manager->ingest_row_counts(100, {3, 2}, manager->stamps()), 2);
    EXPECT_EQ(manager->row_index_builds(), 1u);
    manager->on_width_changed(200);
    manager->set_cell_grid(false);
    EXPECT_EQ(manager->row_index_builds(), 1u);
    manager->total_rows();
    EXPECT_EQ(manager->row_index_builds(), 2u);

    // With wrap off no setting but the folds changes a row: resizing, a new
    // font, tab width or grid clear the layouts and keep the index.
    manager->set_wrap_enabled(false);
    EXPECT_EQ(manager->total_rows(), 490u);
    const uint64_t builds = manager->row_index_builds();
    const uint64_t generation = manager->layout_generation();
    manager->on_width_changed(640);
    manager->on_font_changed();
    manager->set_tab_width(8);
    manager->set_cell_grid(true);
    manager->set_wrap_indent_mode(WrapIndentMode::Deep);
    EXPECT_GT(manager->layout_generation(), generation);
    EXPECT_EQ(manager->total_rows(), 490u);
    EXPECT_EQ(manager->row_at(11).line, 21u);
    EXPECT_EQ(manager->row_index_builds(), builds);
}

TEST_F(LayoutManagerTest, RowsAreLinesWithoutStorageWhileNothingWrapsOrFolds) {
    open(numbered_lines(3000, " words that wrap at a narrow width"));
    const VisualLineIndex& index = manager->row_index();
    EXPECT_TRUE(index.is_uniform());
    EXPECT_EQ(index.memory_bytes(), 0u);
    EXPECT_EQ(manager->total_rows(), 3000u);
    EXPECT_EQ(manager->row_at(2999).line, 2999u);
    EXPECT_EQ(manager->visual_row_of(1234, 5), 1234);
    // Edits with wrap off keep it so, line breaks included.
    ASSERT_TRUE(document.insert(line_start(7), "x\ny\n", 0));
    document.erase(line_start(100), line_start(110) - line_start(100), 0);
    EXPECT_TRUE(manager->row_index().is_uniform());
    EXPECT_EQ(manager->total_rows(), 2992u);
    // A fold stores counts, and its removal drops them again.
    const FoldView folds({FoldRange{5, 9}}, document.table.line_count());
    manager->set_fold_view(&folds);
    EXPECT_FALSE(manager->row_index().is_uniform());
    EXPECT_EQ(manager->total_rows(), 2988u);
    manager->set_fold_view(nullptr);
    EXPECT_TRUE(manager->row_index().is_uniform());
    // Wrap on stays uniform until a line is known to wrap.
    wrap_at(150);
    EXPECT_TRUE(manager->row_index().is_uniform());
    manager->layout_of(3);
    EXPECT_EQ(manager->ingest(3, manager->layout_of(3), manager->stamps()), true);
    EXPECT_FALSE(manager->row_index().is_uniform());
    EXPECT_GT(manager->row_index().row_count(3), 1);
    manager->set_wrap_enabled(false);
    EXPECT_TRUE(manager->row_index().is_uniform());
}

// Every answer of the row index and the rows, checked against a manager
// made fresh in the same state.
void expect_same_rows(const LayoutManager& a, const LayoutManager& b, uint32_t lines) {
    ASSERT_EQ(a.total_rows(), b.total_rows());
    ASSERT_EQ(a.row_index().line_count(), b.row_index().line_count());
    for (uint32_t line = 0; line <= lines + 1; ++line) {
        ASSERT_EQ(a.row_index().row_count(line), b.row_index().row_count(line)) << "line " << line;
        ASSERT_EQ(a.row_index().visual_lines_before(line), b.row_index().visual_lines_before(line)) << "line " << line;
        ASSERT_EQ(a.first_visual_row_of(line), b.first_visual_row_of(line)) << "line " << line;
        ASSERT_EQ(a.visual_row_of(line, 12), b.visual_row_of(line, 12)) << "line " << line;
    }
    for (int row = -1; row <= static_cast<int>(a.total_rows()) + 1; ++row) {
        const RowRef x = a.row_at(row);
        const RowRef y = b.row_at(row);
        ASSERT_EQ(x.line, y.line) << "row " << row;
        ASSERT_EQ(x.sub_row, y.sub_row) << "row " << row;
        ASSERT_EQ(x.start, y.start) << "row " << row;
        ASSERT_EQ(x.end, y.end) << "row " << row;
    }
}

TEST_F(LayoutManagerTest, FoldsAndWrapTurnedOnAndOffAnswerAsAFreshBuild) {
    // Cyrillic, CJK and ASCII lines, some wrapping and some not.
    std::string text;
    for (int k = 0; k < 200; ++k) {
        if (k % 3 == 0) text += "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80 word word";
        if (k % 3 == 1) text += "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87 " + std::to_string(k);
        if (k % 5 == 0) text += " a longer tail of words that wraps once or twice at the width";
        text += "\n";
    }
    open(text);
    const uint32_t lines = document.table.line_count();
    const FoldView folds({FoldRange{3, 8}, FoldRange{40, 90}, FoldRange{150, 151}}, lines);
    struct State {
        bool wrap;
        bool folded;
    };
    const std::vector<State> steps = {{false, false}, {true, false}, {true, true},  {false, true},
                                      {false, false}, {true, true},  {true, false}, {false, false}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const State& st = steps[i];
        manager->set_wrap_enabled(st.wrap);
        manager->on_width_changed(130);
        manager->set_fold_view(st.folded ? &folds : nullptr);
        LayoutManager fresh(document, measurer, segmenter, 4);
        fresh.set_wrap_enabled(st.wrap);
        fresh.on_width_changed(130);
        fresh.set_fold_view(st.folded ? &folds : nullptr);
        // With wrap off at once; with wrap on the manager may know more
        // rows than a fresh one until both have laid out every line.
        if (!st.wrap) expect_same_rows(*manager, fresh, lines);
        manager->lay_out_all();
        fresh.lay_out_all();
        expect_same_rows(*manager, fresh, lines);
        EXPECT_EQ(manager->row_index().is_uniform(), !st.wrap && !st.folded);
    }
}

TEST_F(LayoutManagerTest, CaretGeometryAtWrapBoundariesAndTies) {
    // "aaaa bbbb" at 50 px: row 0 is "aaaa " (bytes 0-5, 48 px), row 1 "bbbb".
    open("aaaa bbbb\nz");
    wrap_at(50);
    manager->lay_out_all();
    ASSERT_EQ(manager->effective_rows(0), 2);
    EXPECT_EQ(manager->visual_row_of(0, 5), 0);  // the boundary byte is on the upper row
    EXPECT_EQ(manager->visual_row_of(0, 6), 1);
    EXPECT_EQ(manager->visual_row_of(0, 99), 1);
    EXPECT_EQ(manager->visual_row_of(1, 0), 2);
    EXPECT_EQ(manager->x_at(0, 0, 2), 20.0f);
    EXPECT_EQ(manager->x_at(0, 0, 5), 48.0f);
    EXPECT_EQ(manager->x_at(0, 0, 40), 48.0f);  // past the last stop: the row's last x
    EXPECT_EQ(manager->x_at(0, 1, 7), 20.0f);
    EXPECT_EQ(manager->x_at(0, 2, 7), 0.0f);  // no such sub-row
    EXPECT_EQ(manager->x_at(0, -1, 7), 0.0f);
    EXPECT_EQ(manager->byte_at_x(0, 0, 15), 1u);  // exactly between 10 and 20: the earlier stop
    EXPECT_EQ(manager->byte_at_x(0, 0, 16), 2u);
    EXPECT_EQ(manager->byte_at_x(0, 1, 1000), 9u);
    EXPECT_EQ(manager->byte_at_x(0, 5, 10), 0u);
    EXPECT_EQ(manager->home_end_visual(0, 1, false).byte, 5u);
    EXPECT_EQ(manager->home_end_visual(0, 7, true).byte, 9u);
    EXPECT_EQ(manager->home_end_visual(0, 7, true).sub_row, 1);
    EXPECT_EQ(manager->row_at(1).indent, 0.0f);

    manager->set_wrap_indent_mode(WrapIndentMode::Same);
    ASSERT_TRUE(document.insert(0, "  ", 0));
    EXPECT_EQ(manager->row_at(1).indent, 16.0f);
    EXPECT_EQ(manager->row_at(0).indent, 0.0f);
}

TEST_F(LayoutManagerTest, VerticalMovesStayInRangeAndStepOverFolds) {
    // Line 1 wraps into two rows; lines 3 to 5 are folded under line 2.
    open("top\naaaa bbbb\nhead\n h1\n h2\n h3\nafter\nlast");
    wrap_at(50);
    manager->lay_out_all();
    const FoldView folds({FoldRange{2, 5}}, 8);
    manager->set_fold_view(&folds);
    ASSERT_EQ(manager->total_rows(), 6u);

    VisualPos p = manager->move_visual(0, 0, -1, 25);
    EXPECT_EQ(p.line, 0u);
    EXPECT_EQ(p.sub_row, 0);
    EXPECT_EQ(p.byte, 2u);
    p = manager->move_visual(0, 0, 1, 25);
    EXPECT_EQ(p.line, 1u);
    EXPECT_EQ(p.sub_row, 0);
    p = manager->move_visual(1, 0, 1, 25);
    EXPECT_EQ(p.line, 1u);
    EXPECT_EQ(p.sub_row, 1);
    EXPECT_EQ(p.byte, 7u);
    p = manager->move_visual(2, 0, 1, 0);  // across the fold
    EXPECT_EQ(p.line, 6u);
    EXPECT_EQ(p.sub_row, 0);
    p = manager->move_visual(6, 0, -1, 0);
    EXPECT_EQ(p.line, 2u);
    p = manager->move_visual(7, 0, 5, 99);
    EXPECT_EQ(p.line, 7u);
    EXPECT_EQ(p.byte, 4u);
    p = manager->move_visual(0, 0, 1000000, 0);
    EXPECT_EQ(p.line, 7u);

    // A hidden line answers with its fold header's row.
    EXPECT_EQ(manager->first_visual_row_of(4), 3);
    EXPECT_EQ(manager->visual_row_of(4, 1), 3);
    EXPECT_EQ(manager->effective_rows(4), 0);
    EXPECT_EQ(manager->first_visual_row_of(6), 4);
}

// Lines past the long-line bound go the streaming road; every answer must be
// the one a whole layout gives. A small bound keeps the fixture small.
TEST_F(LayoutManagerTest, LongLinesAnswerAsWholeLayoutsDo) {
    std::mt19937 rng(9);
    std::string long_line;
    while (long_line.size() < 6000) {
        long_line += std::string(1 + rng() % 9, static_cast<char>('a' + rng() % 26));
        long_line += rng() % 5 == 0 ? "\t" : " ";
    }
    const std::string text = "head line\n" + long_line + "\nshort tail line\n" + long_line.substr(0, 3000);
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrap" : "no wrap");
        open(text);
        LayoutManager whole(document, measurer, segmenter, 4);
        manager->set_long_line_limits({1000, kWrapChunkBytes, 128});
        ASSERT_TRUE(manager->is_long_line(1));
        ASSERT_FALSE(whole.is_long_line(1));
        for (LayoutManager* m : {manager.get(), &whole}) {
            m->set_wrap_enabled(wrap);
            m->on_width_changed(230);
            m->set_wrap_indent_mode(WrapIndentMode::Same);
        }
        const auto compare = [&](const char* when) {
            SCOPED_TRACE(when);
            manager->lay_out_all();
            whole.lay_out_all();
            ASSERT_EQ(manager->total_rows(), whole.total_rows());
            for (int row = 0; row < static_cast<int>(whole.total_rows()); row += 1 + row % 3) {
                const RowRef a = manager->row_at(row);
                const RowRef b = whole.row_at(row);
                ASSERT_EQ(a.line, b.line) << row;
                ASSERT_EQ(a.sub_row, b.sub_row) << row;
                ASSERT_EQ(a.start, b.start) << row;
                ASSERT_EQ(a.end, b.end) << row;
                ASSERT_EQ(a.indent, b.indent) << row;
                for (uint64_t byte = a.start; byte <= a.end; byte += 1 + (byte % 97)) {
                    ASSERT_EQ(manager->x_at(a.line, a.sub_row, byte), whole.x_at(b.line, b.sub_row, byte));
                    ASSERT_EQ(manager->visual_row_of(a.line, byte), whole.visual_row_of(b.line, byte));
                }
                for (double x : {0.0f, 33.0f, 101.5f, 229.0f, 5000.0f, 123456.0f}) {
                    ASSERT_EQ(manager->byte_at_x(a.line, a.sub_row, x), whole.byte_at_x(b.line, b.sub_row, x));
                    const VisualPos p = manager->move_visual(a.line, a.sub_row, 1, x);
                    const VisualPos q = whole.move_visual(b.line, b.sub_row, 1, x);
                    ASSERT_EQ(p.line, q.line);
                    ASSERT_EQ(p.sub_row, q.sub_row);
                    ASSERT_EQ(p.byte, q.byte);
                }
            }
            const ParagraphLayout& bounds = manager->layout_of(1);
            ASSERT_EQ(bounds.lines.size(), whole.layout_of(1).lines.size());
            EXPECT_EQ(bounds.lines.back().width, whole.layout_of(1).lines.back().width);
        };
        compare("fresh");
        // Typing inside, at the end and in the leading blanks of the long
        // line, then a line break that moves it down.
        subscription = document.add_listener([&](const Document::Change& c) {
            manager->on_text_changed(c);
            whole.on_text_changed(c);
        });
        ASSERT_TRUE(document.insert(line_start(1) + 2500, "inserted words ", 0));
        compare("typed inside");
        ASSERT_TRUE(document.insert(line_start(2) - 1, " tail", 0));
        compare("typed at the end");
        document.erase(line_start(1) + 100, 40, 0);
        compare("erased");
        ASSERT_TRUE(document.insert(line_start(1), "   ", 0));
        compare("indent grew");
        ASSERT_TRUE(document.insert(0, "new first\n", 0));
        ASSERT_TRUE(manager->is_long_line(2));
        compare("moved down");
    }
}

// No query or edit on a line above the bound reads more than one
// segmentation piece at a time, with wrap on or off.
TEST_F(LayoutManagerTest, AVeryLongLineIsNeverSegmentedWhole) {
    std::string line;
    line.reserve(3u << 20);
    while (line.size() < (3u << 20) / 2) line += "word words wordy\t";
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrap" : "no wrap");
        open("first\n" + line + "\nlast");
        wrap_at(640);
        manager->set_wrap_enabled(wrap);
        segmenter.forget();
        ASSERT_TRUE(manager->is_long_line(1));
        const RowRef row = manager->row_at(1);
        EXPECT_EQ(row.line, 1u);
        EXPECT_GT(manager->x_at(1, 0, row.end), 0.0f);
        EXPECT_GT(manager->byte_at_x(1, 0, 300), 0u);
        manager->visual_row_of(1, line.size() / 2);
        manager->move_visual(1, 0, 1, 50);
        manager->home_end_visual(1, 0, true);
        manager->effective_rows(1);
        manager->lay_out_all();
        EXPECT_LE(segmenter.largest, kWrapChunkBytes + 3);
        // Typing near the end walks again only from the last rows the edit
        // can have changed, not the whole line.
        segmenter.forget();
        ASSERT_TRUE(document.insert(line_start(1) + line.size() - 5, "typed", 0));
        manager->x_at(1, manager->row_at(1).sub_row, 700);
        manager->row_at(static_cast<int>(manager->total_rows()) - 2);
        EXPECT_LE(segmenter.total, 4 * kWrapChunkBytes);
        EXPECT_GT(segmenter.largest, 0u);
        if (wrap) {
            EXPECT_GT(manager->total_rows(), 1000u);
        } else {
            EXPECT_EQ(manager->total_rows(), 3u);
            EXPECT_EQ(manager->row_at(1).end, line.size() + 5);
        }
    }
}

// Edits that add or remove line breaks splice the row index; it must hold
// the counts a rebuild from the cache gives, wrapped or not, with folds or
// without.
TEST_F(LayoutManagerTest, LineBreakEditsLeaveTheRowIndexAsARebuildWould) {
    const auto rows_of = [this] {
        std::vector<int> rows;
        for (uint32_t line = 0; line < manager->row_index().line_count(); ++line) {
            rows.push_back(manager->row_index().row_count(line));
        }
        return rows;
    };
    std::mt19937 rng(11);
    const std::vector<std::string> pieces = {"\n", "ab\ncd", "\n\n\n", "x", "long words to wrap here\n", "\r\n"};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        open(numbered_lines(150, round % 2 == 0 ? " some words that wrap" : ""));
        if (round < 4) wrap_at(round % 2 == 0 ? 90 : 40);
        manager->lay_out_all();
        const bool with_folds = round >= 4;
        for (int edit = 0; edit < 120; ++edit) {
            SCOPED_TRACE(edit);
            const uint64_t size = document.table.size();
            if (rng() % 3 == 0 && size > 0) {
                const uint64_t at = rng() % size;
                document.erase(at, std::min<uint64_t>(size - at, 1 + rng() % 40), 0);
            } else {
                ASSERT_TRUE(document.insert(rng() % (size + 1), pieces[rng() % pieces.size()], 0));
            }
            const uint32_t lines = document.table.line_count();
            if (rng() % 2 == 0) {
                // A background layout reported for some line.
                const auto line = static_cast<uint32_t>(rng() % lines);
                ParagraphLayout layout = manager->layout_of(line);
                ASSERT_TRUE(manager->ingest(line, std::move(layout), manager->stamps()));
            }
            if (with_folds && edit % 10 == 0 && lines > 20) {
                const auto first = static_cast<uint32_t>(rng() % (lines - 10));
                const FoldView folds({FoldRange{first, first + 1 + static_cast<uint32_t>(rng() % 8)}}, lines);
                manager->set_fold_view(&folds);
            }
            const std::vector<int> spliced = rows_of();
            ASSERT_EQ(spliced.size(), lines);
            manager->on_folds_changed();
            ASSERT_EQ(spliced, rows_of());
        }
    }
}

TEST_F(LayoutManagerTest, ReplacingTheTextOrItsLineEndingsStartsOver) {
    open("aaaa bbbb\nc");
    wrap_at(50);
    manager->lay_out_all();
    ASSERT_EQ(manager->total_rows(), 3u);
    const uint64_t generation = manager->layout_generation();
    document.replace_all("one\ntwo\nthree\nfour");
    EXPECT_GT(manager->layout_generation(), generation);
    EXPECT_EQ(manager->total_rows(), 4u);
    EXPECT_EQ(manager->revision(), 2u);
}

}  // namespace
}  // namespace editor::layout
