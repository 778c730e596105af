#include "app/text_view/view/text_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTimer>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings_themes/settings/settings_store.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/state/gutter_metrics.h"
#include "app/text_view/view/state/span_buckets.h"
#include "app/text_view/view/text_view_probe.h"
#include "editor/document/document.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"

namespace zun_app {
namespace {

using editor::Document;
using editor::FoldRange;
using editor::layout::WrapIndentMode;

static_assert(sizeof(EditorDiagnostic) == 32, "the view keeps diagnostics as 32-byte records");

using zun_test::numbered_lines;
using zun_test::wait_until;

void set_setting(const char* key, bool value) { SettingsStore::instance().setValue(QString::fromLatin1(key), value); }

class TextViewTest : public ::testing::Test {
protected:
    TextViewTest() { view.resize(640, 480); }

    void bind(std::string text) {
        doc.replace_all(std::move(text));
        view.setDocument(&doc);
    }
    // Builds the paint layout of every line below `lines`.
    void fill_paint_cache(uint32_t lines) {
        for (uint32_t line = 0; line < lines; ++line) probe.paint_layout(line);
    }
    std::vector<uint32_t> cached_lines() const {
        std::vector<uint32_t> out;
        for (const auto& [line, entry] : probe.renderer().cached()) out.push_back(line);
        std::sort(out.begin(), out.end());
        return out;
    }

    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
};

TEST(GutterMetrics, DigitsAndColumns) {
    EXPECT_EQ(decimal_digits(0), 1);
    EXPECT_EQ(decimal_digits(9), 1);
    EXPECT_EQ(decimal_digits(12345), 5);
    EXPECT_EQ(decimal_digits(std::numeric_limits<uint64_t>::max()), 20);

    GutterInputs in{true, 16, 8, 250, true, true, true, true};
    EXPECT_EQ(compute_gutter_metrics(in), (GutterMetrics{3, 62}));  // 8 | 8 | 8 | 3 x 8 | 14
    in.line_count = 12345;
    EXPECT_EQ(compute_gutter_metrics(in).number_digits, 5);
    in.line_count = 9;
    in.breakpoints_allowed = false;
    in.fold_markers_on = false;
    in.line_numbers_on = false;
    EXPECT_EQ(compute_gutter_metrics(in), (GutterMetrics{3, 22}));
    in.fold_markers_on = true;
    in.folding_allowed = false;  // the size mode forbids folding
    EXPECT_EQ(compute_gutter_metrics(in).width, 22);
    in.char_width = 0;
    EXPECT_EQ(compute_gutter_metrics(in), (GutterMetrics{0, 0}));
    in.char_width = 8;
    in.has_document = false;
    EXPECT_EQ(compute_gutter_metrics(in), (GutterMetrics{0, 0}));
}

TEST_F(TextViewTest, GutterFollowsTheDocumentAndTheSettings) {
    EXPECT_EQ(view.gutter_width(), 0);
    bind(numbered_lines(9));
    ASSERT_GT(view.char_width(), 0);
    const int cw = view.char_width();
    EXPECT_EQ(probe.metrics().number_digits(), 3);
    EXPECT_EQ(view.gutter_width(), 8 + cw + cw + 3 * cw + 14);
    EXPECT_EQ(view.diff_gutter_x0(), 8 + 2 * cw);

    set_setting("settings/editor/lineNumbers", false);
    set_setting("settings/editor/foldMarkers", false);
    EXPECT_EQ(view.gutter_width(), 8 + cw + 14);
    EXPECT_EQ(view.fold_marker_width(), 0);

    // The layout manager wraps at the width the narrower or wider gutter leaves.
    view.set_word_wrap(true);
    set_setting("settings/editor/lineNumbers", true);
    EXPECT_EQ(probe.layout()->wrap_width(), static_cast<float>(view.wrap_layout_width()));

    view.setDocument(nullptr);
    EXPECT_EQ(view.gutter_width(), 0);
    EXPECT_EQ(probe.metrics().number_digits(), 0);
}

TEST_F(TextViewTest, BindingBuildsTheRowIndexOnceWhateverTheSettings) {
    // Cyrillic and CJK lines, some long enough to wrap.
    std::string text;
    for (int k = 0; k < 400; ++k) {
        text += k % 2 == 0 ? "\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 " : "\xE4\xB8\xAD\xE6\x96\x87 ";
        if (k % 7 == 0) text += std::string(300, 'w');
        text += std::to_string(k) + "\n";
    }
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        view.set_word_wrap(wrap);
        view.set_wrap_indent_mode(wrap ? WrapIndentMode::Deep : WrapIndentMode::None);
        bind(text);
        view.show();
        QApplication::processEvents();
        ASSERT_TRUE(probe.layout());
        EXPECT_EQ(probe.layout()->row_index_builds(), 1u);
        EXPECT_GE(probe.layout()->total_rows(), 401u);
        // With wrap off nothing is stored per line.
        if (!wrap) EXPECT_TRUE(probe.layout()->row_index().is_uniform());
    }
}

TEST_F(TextViewTest, FoldMarkersOffOpensEveryFold) {
    bind("a\n  b\n  c\nd");
    view.toggle_fold_for_header(0, true);
    EXPECT_EQ(probe.layout()->total_rows(), 2u);
    set_setting("settings/editor/foldMarkers", false);
    EXPECT_TRUE(probe.folds().collapsed().empty());
    EXPECT_EQ(probe.layout()->total_rows(), 4u);
}

TEST_F(TextViewTest, SettersAndTheirNoOpRules) {
    bind(numbered_lines(20));
    fill_paint_cache(3);
    probe.metrics().widen_to(500);

    view.set_tab_width(4);  // the current width: nothing, not even the cache
    EXPECT_EQ(cached_lines().size(), 3u);
    EXPECT_EQ(probe.metrics().widest_row(), 500);
    view.set_tab_width(8);
    EXPECT_EQ(view.tab_width(), 8);
    EXPECT_EQ(view.carets().tab_width, 8);
    EXPECT_EQ(probe.layout()->tab_width(), 8);
    EXPECT_TRUE(probe.renderer().cached().empty());
    EXPECT_EQ(probe.metrics().widest_row(), 0);
    view.set_tab_width(0);
    EXPECT_EQ(view.tab_width(), 4);
    view.set_tab_width(-3);
    EXPECT_EQ(view.tab_width(), 4);

    view.horizontalScrollBar()->setRange(0, 1000);
    view.horizontalScrollBar()->setValue(300);
    view.set_word_wrap(false);  // unchanged: the scroll position stays
    EXPECT_EQ(view.horizontalScrollBar()->value(), 300);
    view.set_word_wrap(true);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(probe.layout()->wrap_enabled());

    // The indent mode always relays out and restarts the sweep.
    const uint64_t epoch = probe.feed().sweep_epoch();
    view.set_wrap_indent_mode(WrapIndentMode::None);
    EXPECT_EQ(probe.feed().sweep_epoch(), epoch + 1);
    view.set_wrap_indent_mode(WrapIndentMode::Deep);
    EXPECT_EQ(probe.layout()->wrap_indent_mode(), WrapIndentMode::Deep);
    EXPECT_EQ(probe.feed().sweep_epoch(), epoch + 2);

    view.set_search_matches({{0, 1}, {2, 3}, {4, 5}}, 3);
    EXPECT_FALSE(probe.decorations().current_match());
    view.set_search_matches({{0, 1}, {2, 3}, {4, 5}});
    EXPECT_FALSE(probe.decorations().current_match());
    view.set_search_matches({{0, 1}, {2, 3}, {4, 5}}, 2);
    EXPECT_EQ(probe.decorations().current_match(), 2u);

    view.set_marked_line(7);
    EXPECT_EQ(view.marked_line(), 7);
    view.set_marked_line(-9);
    EXPECT_EQ(view.marked_line(), -1);
}

TEST_F(TextViewTest, AnEqualFontOverrideDoesNotRelayOut) {
    bind(numbered_lines(5));
    QFont font = view.font();
    font.setPointSize(font.pointSize() + 3);
    view.set_font_override(font);
    const uint64_t generation = probe.measurer()->generation();
    fill_paint_cache(2);
    view.set_font_override(font);
    EXPECT_EQ(probe.measurer()->generation(), generation);
    EXPECT_EQ(cached_lines().size(), 2u);
    font.setPointSize(font.pointSize() + 1);
    view.set_font_override(font);
    EXPECT_EQ(probe.measurer()->generation(), generation + 1);
    EXPECT_TRUE(probe.renderer().cached().empty());
    EXPECT_EQ(view.font(), font);
}

TEST_F(TextViewTest, MatchFills) {
    EXPECT_EQ(view.match_fill(true), QColor(255, 200, 30, 220));
    EXPECT_EQ(view.match_fill(false), QColor(200, 150, 30, 130));
    view.set_theme_match_fills(true);
    EXPECT_EQ(view.match_fill(true), ThemeManager::instance().tokens().matchActive);
    EXPECT_EQ(view.match_fill(false), ThemeManager::instance().tokens().match);
}

TEST(SpanBuckets, SpansAreCutAtLineBoundaries) {
    // Lines start at 0, 4 and 8; the text ends at 12.
    const std::vector<uint64_t> starts = {0, 4, 8};
    const std::vector<EditorTokenSpan> spans = {
        {2, 0, 1},   // empty: dropped
        {2, 8, 2},   // lines 0 to 2, the middle one whole
        {5, 1, 3},
        {5, 2, 4},   // overlapping spans stay overlapping
    };
    const std::vector<SpanBucket> buckets = bucket_spans_by_line(spans, starts, 12);
    ASSERT_EQ(buckets.size(), 3u);
    ASSERT_EQ(buckets[0].size(), 1u);
    EXPECT_EQ(buckets[0][0].start, 2u);
    EXPECT_EQ(buckets[0][0].length, 2u);
    ASSERT_EQ(buckets[1].size(), 3u);
    EXPECT_EQ(buckets[1][0].start, 0u);
    EXPECT_EQ(buckets[1][0].length, 4u);
    EXPECT_EQ(buckets[1][1].start, 1u);
    EXPECT_EQ(buckets[1][2].syntax_class, 4u);
    ASSERT_EQ(buckets[2].size(), 1u);
    EXPECT_EQ(buckets[2][0].length, 2u);

    // A span that begins before the first line lands in bucket 0 from that line's start.
    const std::vector<SpanBucket> late = bucket_spans_by_line({{1, 5, 7}}, {4, 8}, 12);
    ASSERT_EQ(late[0].size(), 1u);
    EXPECT_EQ(late[0][0].start, 0u);
    EXPECT_EQ(late[0][0].length, 2u);
    EXPECT_TRUE(late[1].empty());

    const uint64_t max = std::numeric_limits<uint64_t>::max();
    EXPECT_EQ(span_end({max - 2, 10, 1}), max);
}

TEST_F(TextViewTest, SyntaxSpansAreBucketedOverTheLinesTheyCover) {
    bind("aaa\nbbb\nccc\nddd");
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    const uint64_t generation = probe.decorations().spans_generation();
    view.set_syntax_spans({
        {9, 1, 4},            // "c" on line 2, a string
        {5, max, 2},          // from line 1 to the end: the length saturates
        {max - 1, 5, 2},      // starts past the end: dropped, no overflow
        {14, 3, 3},           // the last byte, clipped to the end
    });
    EXPECT_EQ(probe.decorations().spans_generation(), generation + 1);
    EXPECT_EQ(probe.decorations().spans().first_line, 1u);
    ASSERT_EQ(probe.decorations().spans().buckets.size(), 3u);
    ASSERT_EQ(probe.decorations().spans().buckets[0].size(), 1u);
    EXPECT_EQ(probe.decorations().spans().buckets[0][0].start, 1u);
    EXPECT_EQ(probe.decorations().spans().buckets[0][0].length, 3u);  // "bb" and the line break
    ASSERT_EQ(probe.decorations().spans().buckets[1].size(), 2u);
    EXPECT_EQ(probe.decorations().spans().buckets[1][0].start, 0u);
    EXPECT_EQ(probe.decorations().spans().buckets[1][0].length, 4u);
    EXPECT_EQ(probe.decorations().spans().buckets[1][1].start, 1u);
    ASSERT_EQ(probe.decorations().spans().buckets[2].size(), 2u);
    EXPECT_EQ(probe.decorations().spans().buckets[2][1].start, 2u);
    EXPECT_EQ(probe.decorations().spans().buckets[2][1].length, 1u);
    // Strings and comments are where brackets do not count.
    ASSERT_EQ(probe.decorations().bracket_inert().size(), 1u);
    EXPECT_EQ(probe.decorations().bracket_inert()[0].start, 9u);
    EXPECT_EQ(probe.decorations().span_window(), (editor::Range{4, 15}));

    view.set_syntax_spans({{max - 3, 2, 1}});
    EXPECT_TRUE(probe.decorations().spans().buckets.empty());
    EXPECT_TRUE(probe.decorations().bracket_inert().empty());
    EXPECT_EQ(probe.decorations().spans_generation(), generation + 2);
}

TEST_F(TextViewTest, EachChangeKindHasItsEffect) {
    bind(numbered_lines(10));
    fill_paint_cache(10);
    const uint64_t version = view.edit_version();

    // Typing on line 5 drops line 5's paint layout only.
    doc.insert(doc.table.offset_of_line(5) + 2, "abc", 0);
    EXPECT_EQ(cached_lines(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(view.edit_version(), version + 1);
    doc.erase(doc.table.offset_of_line(7), 2, 0);
    EXPECT_EQ(cached_lines(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 6, 8, 9}));

    // An encoding change is nothing to the view.
    ASSERT_TRUE(doc.set_encoding(editor::encoding::TextEncoding::Utf16Le));
    EXPECT_EQ(view.edit_version(), version + 2);
    EXPECT_EQ(cached_lines().size(), 8u);

    // A paste over lines drops them all and restarts the sweep.
    view.set_word_wrap(true);
    fill_paint_cache(10);
    probe.feed().sweep_reached(7);
    probe.feed().arm_jump_reveal(9, true);
    doc.insert(3, "a\nb", 0);
    EXPECT_TRUE(probe.renderer().cached().empty());
    EXPECT_FALSE(probe.feed().jump_reveal_pending());
    EXPECT_EQ(probe.layout()->row_index().line_count(), 11u);
    const uint64_t epoch = probe.feed().sweep_epoch();
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.feed().sweep_counted(), 0u);
    EXPECT_EQ(probe.feed().sweep_epoch(), epoch + 1);

    // A single-line edit continues the sweep where it was.
    probe.feed().sweep_reached(4);
    doc.insert(0, "z", 0);
    doc.insert(0, "z", 0);  // edits of one burst kick the sweep once
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.feed().sweep_counted(), 4u);
    EXPECT_EQ(probe.feed().sweep_epoch(), epoch + 2);

    // A reset drops every collapsed fold.
    probe.folds().collapse({0, 1});
    doc.replace_all("new");
    EXPECT_TRUE(probe.folds().collapsed().empty());
}

TEST_F(TextViewTest, CollapsedFoldsMoveWithEdits) {
    struct Case {
        const char* name;
        uint32_t line;          // where the edit happens
        bool erase;             // erase the given line breaks after the line's start
        int breaks;
        FoldRange expected;
        bool dropped = false;
    };
    const std::vector<Case> cases = {
        {"insert above moves it", 1, false, 2, {7, 11}},
        {"insert inside grows it", 6, false, 2, {5, 11}},
        {"insert below leaves it", 12, false, 2, {5, 9}},
        {"erase above moves it up", 1, true, 2, {3, 7}},
        {"erase inside shrinks it", 6, true, 2, {5, 7}},
        {"erase over its end ends it at the edit", 8, true, 4, {5, 8}},
        {"erase of its header line drops it", 3, true, 2, {}, true},
    };
    for (const Case& c : cases) {
        bind(numbered_lines(20));
        // Supplied ranges for an older text: folds they do not know survive
        // validation, so only the remapping moves them.
        view.set_structural_folds({}, view.edit_version() + 1);
        probe.folds().collapse({5, 9});
        const uint64_t at = doc.table.offset_of_line(c.line) + 3;
        if (c.erase) {
            const uint64_t end = doc.table.offset_of_line(c.line + c.breaks) + 3;
            doc.erase(at, end - at, 0);
        } else {
            doc.insert(at, std::string(static_cast<size_t>(c.breaks), '\n'), 0);
        }
        if (c.dropped) {
            EXPECT_TRUE(probe.folds().collapsed().empty()) << c.name;
        } else {
            ASSERT_EQ(probe.folds().collapsed().size(), 1u) << c.name;
            EXPECT_EQ(probe.folds().collapsed()[0], c.expected) << c.name;
        }
    }
}

TEST_F(TextViewTest, SuppliedFoldRangesAndTheirVersion) {
    bind("a\n b\n c\nd\n e\n f\ng");
    FoldState& folds = probe.folds();
    // Collapses exactly `collapsed`, to be checked when the folds are next shown.
    const auto collapse_only = [&](std::vector<FoldRange> collapsed) {
        folds.open_all();
        for (const FoldRange& fold : collapsed) folds.collapse(fold);
    };
    collapse_only({{0, 2}});
    view.set_structural_folds({{0, 2}, {3, 5}}, view.edit_version());  // from indentation to supplied: dropped
    EXPECT_TRUE(folds.collapsed().empty());
    collapse_only({{3, 5}, {4, 6}});
    probe.current_fold_view();
    EXPECT_EQ(folds.collapsed(), (std::vector<FoldRange>{{3, 5}}));  // fresh ranges drop unknown folds
    collapse_only({{3, 5}, {4, 6}});
    view.set_structural_folds({{0, 2}, {3, 5}}, view.edit_version() + 1);  // stale: unknown folds survive
    probe.current_fold_view();
    EXPECT_EQ(folds.collapsed(), (std::vector<FoldRange>{{3, 5}, {4, 6}}));
    view.clear_structural_folds();
    EXPECT_TRUE(folds.collapsed().empty());
    collapse_only({{0, 2}});
    view.clear_structural_folds();  // indentation folds already: kept
    EXPECT_EQ(folds.collapsed().size(), 1u);

    // A caret inside a collapsed body opens it at the next user action.
    collapse_only({{0, 2}});
    view.set_carets({Caret::at(doc.table.offset_of_line(1))});
    view.after_user_action(false);
    EXPECT_TRUE(folds.collapsed().empty());
    collapse_only({{0, 2}});
    view.set_carets({Caret::at(0)});  // on the header: stays closed
    view.after_user_action(false);
    EXPECT_EQ(folds.collapsed().size(), 1u);
}

TEST_F(TextViewTest, EnsureVisibleKeepsTheCaretOnTheSecondToLastRow) {
    bind(numbered_lines(200));
    view.show();
    const int rows = view.visible_line_count();
    ASSERT_GT(rows, 3);
    QScrollBar* vertical = view.verticalScrollBar();
    const auto caret_on = [&](uint32_t line) { return Caret::at(doc.table.offset_of_line(line)); };

    view.ensure_visible(caret_on(rows - 2));
    EXPECT_EQ(vertical->value(), 0);  // already on the second-to-last row
    view.ensure_visible(caret_on(rows - 1));
    EXPECT_EQ(vertical->value(), 1);
    view.ensure_visible(caret_on(100));
    EXPECT_EQ(vertical->value(), 100 - rows + 2);
    view.ensure_visible(caret_on(10));
    EXPECT_EQ(vertical->value(), 10);

    // One whole row: moving down never scrolls, moving above does.
    const int frame = view.height() - view.viewport()->height();
    view.resize(640, frame + view.row_height() + view.row_height() / 2);
    ASSERT_EQ(view.visible_line_count(), 1);
    view.ensure_visible(caret_on(50));
    EXPECT_EQ(vertical->value(), 10);
    view.ensure_visible(caret_on(3));
    EXPECT_EQ(vertical->value(), 3);

    // Nothing without a document.
    view.setDocument(nullptr);
    view.ensure_visible(caret_on(0));
    view.scroll_to_primary();
    view.scroll_line_to_top_offset(5, 1);
}

TEST_F(TextViewTest, EnsureVisibleScrollsAcrossToTheCaret) {
    bind(std::string(600, 'x') + "\nshort");
    view.show();
    probe.metrics().widen_to(100000);
    probe.recompute_scrollbars();
    QScrollBar* horizontal = view.horizontalScrollBar();
    const int w = view.text_area_width();
    const auto x_at = [&](uint64_t byte) { return static_cast<int>(probe.layout()->x_at(0, 0, byte)); };

    view.ensure_visible(Caret::at(300));
    const int h = horizontal->value();
    EXPECT_GT(h, 0);
    EXPECT_LE(x_at(300), h + w - view.char_width());
    EXPECT_GE(x_at(300), h);
    EXPECT_EQ(h, x_at(300) - w + 2 * view.char_width());
    view.ensure_visible(Caret::at(2));
    EXPECT_EQ(horizontal->value(), std::max(0, x_at(2) - view.char_width()));
    // A selection that fits is shown whole, its far end in view.
    view.ensure_visible(Caret::spanning(250, 260));
    EXPECT_GE(x_at(250), horizontal->value());
    EXPECT_LE(x_at(260), horizontal->value() + w - view.char_width());
}

TEST_F(TextViewTest, ScrollingALineToTheTop) {
    bind(numbered_lines(300));
    view.show();
    view.scroll_line_to_top_offset(120, 3);
    EXPECT_EQ(view.verticalScrollBar()->value(), 117);
    view.scroll_line_to_top_offset(2, -4);
    EXPECT_EQ(view.verticalScrollBar()->value(), 2);
    EXPECT_EQ(view.first_visible_line(), 2u);
    QSignalSpy moved(&view, &TextView::caretMoved);
    view.set_carets({Caret::at(doc.table.offset_of_line(250))});
    view.scroll_to_primary();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(view.verticalScrollBar()->value(), 250 - view.visible_line_count() + 2);
}

TEST_F(TextViewTest, WrapWidthIgnoresTheVerticalScrollBar) {
    view.set_word_wrap(true);
    view.show();
    bind("one line");
    QCoreApplication::processEvents();
    const int without_bar = view.wrap_layout_width();
    bind(numbered_lines(500));
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_EQ(view.wrap_layout_width(), without_bar);
    EXPECT_EQ(probe.layout()->wrap_width(), static_cast<float>(without_bar));

    view.set_word_wrap(false);
    EXPECT_EQ(view.wrap_layout_width(), view.viewport()->width() - view.gutter_width());
}

TEST_F(TextViewTest, BlinkingFollowsTheFocus) {
    ASSERT_GT(QApplication::cursorFlashTime(), 0);
    ASSERT_NE(probe.blink_timer(), nullptr);
    EXPECT_EQ(probe.blink_timer()->interval(), QApplication::cursorFlashTime() / 2);
    EXPECT_FALSE(probe.blink_timer()->isActive());
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&view, &in);
    EXPECT_TRUE(probe.blink_timer()->isActive());
    EXPECT_TRUE(probe.input().caret_visible());
    probe.on_blink_tick();
    EXPECT_FALSE(probe.input().caret_visible());
    view.after_user_action(false);  // every action lights the caret again
    EXPECT_TRUE(probe.input().caret_visible());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&view, &out);
    EXPECT_FALSE(probe.blink_timer()->isActive());
    EXPECT_FALSE(probe.input().caret_visible());

    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    TextView steady;
    EXPECT_EQ(TextViewProbe(steady).blink_timer(), nullptr);
    QCoreApplication::sendEvent(&steady, &in);
    EXPECT_TRUE(TextViewProbe(steady).input().caret_visible());
    QApplication::setCursorFlashTime(flash);
}

TEST_F(TextViewTest, RebindingResetsCaretsBookmarksFoldsAndPreedit) {
    bind("a\n b\n c\nd");
    view.set_carets({Caret::spanning(1, 3), Caret::at(5)});
    probe.carets().chains.resize(2);
    ChainRequests& requests = probe.input().chains();
    for (int k = 0; k < 4; ++k) requests.open_request();
    requests.add_step();
    requests.add_step();
    probe.decorations().toggle_bookmark(1);
    probe.decorations().toggle_bookmark(2);
    probe.folds().collapse({0, 2});
    view.set_structural_folds({{0, 2}}, 0);
    probe.input().set_preedit({QStringLiteral("ka"), 2, {{0, 2, true}}});
    probe.metrics().widen_to(900);
    view.set_breakpoint_lines({2});

    Document other;
    other.replace_all("other");
    view.setDocument(&other);
    ASSERT_EQ(view.carets().items.size(), 1u);
    EXPECT_EQ(view.carets().primary(), Caret::at(0));
    EXPECT_TRUE(probe.carets().chains.empty());
    EXPECT_EQ(probe.input().chains().pending_steps(), 0);
    EXPECT_EQ(probe.input().chains().answered_serial(), 4u);
    EXPECT_TRUE(probe.decorations().bookmarks().empty());
    EXPECT_TRUE(probe.folds().collapsed().empty());
    EXPECT_FALSE(probe.folds().source().supplied());
    EXPECT_TRUE(probe.input().preedit().text.isEmpty());
    EXPECT_TRUE(probe.input().preedit().runs.empty());
    EXPECT_EQ(probe.metrics().widest_row(), 0);
    EXPECT_EQ(probe.decorations().breakpoints(), (std::vector<uint32_t>{2}));  // decorations stay until replaced

    // The old document's changes no longer reach the view.
    const uint64_t version = view.edit_version();
    doc.insert(0, "x", 0);
    EXPECT_EQ(view.edit_version(), version);
    view.setDocument(nullptr);
}

TEST_F(TextViewTest, ResultsFromBeforeATabWidthChangeAreRefused) {
    bind(numbered_lines(30));
    view.set_word_wrap(true);
    editor::layout::ParagraphLayout three_rows = probe.layout()->layout_of(0);
    three_rows.lines.resize(3);
    const auto stamped = [&](WrapResultStamps& result) {
        const editor::layout::LayoutStamps stamps = probe.layout()->stamps();
        result.revision = stamps.revision;
        result.layout_generation = stamps.layout_generation;
        result.width = stamps.width;
        result.measurer_generation = stamps.measurer_generation;
        result.indent_generation = stamps.indent_generation;
    };

    LayoutWorker::Result layouts;
    stamped(layouts);
    layouts.first_line = 0;
    layouts.layouts = {three_rows};
    RowCountWorker::Result counts;
    stamped(counts);
    counts.first_line = 5;
    counts.counts = {4};
    counts.sweep_epoch = probe.feed().sweep_epoch();

    const uint32_t rows = probe.layout()->total_rows();
    view.set_tab_width(8);
    counts.sweep_epoch = probe.feed().sweep_epoch();
    probe.on_layout_ready(layouts);
    probe.on_rowcount_ready(counts);
    EXPECT_EQ(probe.layout()->total_rows(), rows);

    // The same results stamped now are taken.
    stamped(layouts);
    stamped(counts);
    probe.on_layout_ready(layouts);
    probe.on_rowcount_ready(counts);
    EXPECT_EQ(probe.layout()->total_rows(), rows + 2 + 3);
}

TEST_F(TextViewTest, TheSweepCountsEveryLineThroughTheScheduler) {
    BackgroundScheduler scheduler(2);
    view.set_scheduler(&scheduler);
    view.set_word_wrap(true);
    std::string text;
    for (int i = 0; i < 4500; ++i) text += std::string(static_cast<size_t>(i % 7 == 0 ? 400 : 20), 'w') + ' ' + "\n";
    bind(text);
    EXPECT_TRUE(wait_until([&] { return probe.feed().sweep_counted() >= doc.table.line_count(); }));
    // Lines of 400 characters take several rows at this width.
    EXPECT_GT(probe.layout()->total_rows(), doc.table.line_count());
    EXPECT_EQ(view.verticalScrollBar()->maximum(),
              static_cast<int>(probe.layout()->total_rows()) - view.visible_line_count());
    scheduler.drain_all();
    view.set_scheduler(nullptr);
}

TEST_F(TextViewTest, TheBackgroundIndexWidensTheGutterAndRelaysOut) {
    BackgroundScheduler scheduler(2);
    view.set_scheduler(&scheduler);
    view.set_word_wrap(true);
    // 64 KiB blocks: four of long lines, then six of short ones, so the
    // line count estimated from the first blocks has fewer digits.
    std::string text;
    while (text.size() < 4 * (64 << 10)) text += std::string(999, 'L') + '\n';
    text.resize(4 * (64 << 10));
    while (text.size() < 10 * (64 << 10)) text += "short one\n";
    doc.table.seed_progressive(text, 64 << 10);
    const uint32_t lines = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    QSignalSpy finalized(&view, &TextView::index_finalized);
    view.setDocument(&doc);
    const int first_gutter = view.gutter_width();
    EXPECT_EQ(probe.metrics().number_digits(), 3);
    // After every block the manager wraps at the width the gutter leaves.
    bool width_followed = true;
    const Document::Subscription after_view = doc.add_listener([&](const Document::Change&) {
        width_followed = width_followed && probe.layout()->wrap_width() == static_cast<float>(view.wrap_layout_width());
    });
    ASSERT_TRUE(wait_until([&] { return finalized.count() == 1; }));
    EXPECT_TRUE(width_followed);
    EXPECT_FALSE(doc.table.is_progressive());
    EXPECT_EQ(probe.metrics().number_digits(), 5);
    EXPECT_GT(view.gutter_width(), first_gutter);
    EXPECT_EQ(probe.layout()->wrap_width(), static_cast<float>(view.wrap_layout_width()));
    EXPECT_EQ(probe.layout()->row_index().line_count(), lines);
    scheduler.drain_all();
    view.set_scheduler(nullptr);
}

TEST_F(TextViewTest, AnEditBeforeTheIndexIsCompleteFinishesItInTheView) {
    std::string text = numbered_lines(30000, 9);
    doc.table.seed_progressive(text, 64 << 10);
    QSignalSpy finalized(&view, &TextView::index_finalized);
    view.setDocument(&doc);  // no scheduler: no background job
    ASSERT_TRUE(doc.table.is_progressive());
    CaretSet& carets = probe.carets();
    EditController controller(&doc, &carets);
    controller.type_text("q");
    EXPECT_EQ(probe.layout()->row_index().line_count(), 30000u);
    EXPECT_EQ(probe.layout()->total_rows(), 30000u);
    EXPECT_EQ(probe.metrics().number_digits(), 5);
    ASSERT_TRUE(wait_until([&] { return finalized.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finalized.count(), 1);
}

TEST_F(TextViewTest, ControllerEditsRefreshTheView) {
    bind(numbered_lines(100));
    view.show();
    EditController controller(&doc, &probe.carets());
    view.set_controller(&controller);
    QObject::connect(&controller, &EditController::edited, &view, &TextView::after_edit_refresh);
    QObject::connect(&controller, &EditController::view_jumped, &view, &TextView::scroll_to_primary);
    QSignalSpy moved(&view, &TextView::caretMoved);
    view.set_carets({Caret::at(doc.table.size())});
    controller.type_text("!");
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    controller.undo();
    EXPECT_EQ(moved.count(), 3);  // edited, then view_jumped
}

}  // namespace
}  // namespace zun_app
