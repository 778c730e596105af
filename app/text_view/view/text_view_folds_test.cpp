#include "app/text_view/view/text_view.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/document/document.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;
using editor::FoldRange;

// Indentation folds: 0 heads 1..3 (with 1 heading 2..3), 5 heads 6..7.
constexpr const char* kNested = "a\n b\n  c\n  d\ne\nf\n g\n h\ni";

class TextViewFoldsTest : public ::testing::Test {
protected:
    TextViewFoldsTest() {
        view.resize(640, 480);
        view.show();
    }

    void bind(std::string text) {
        doc.replace_all(std::move(text));
        view.setDocument(&doc);
        probe.recompute_gutter_metrics();
    }
    uint64_t start_of(uint32_t line) const { return doc.table.offset_of_line(line); }
    // The centre of `line`'s first row at gutter x.
    QPoint gutter_point(int x, uint32_t line) const {
        const QRect row = view.diff_row_rect(static_cast<int>(line));
        return QPoint(x, row.center().y());
    }
    void click(QPoint at) { QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at); }

    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
};

TEST_F(TextViewFoldsTest, CollapsingMovesCaretsInTheBodyToTheHeader) {
    bind(kNested);
    view.reset_carets_to(start_of(1) + 1);
    probe.carets().items.push_back(Caret::at(start_of(3) + 2));
    probe.carets().items.push_back(Caret::at(start_of(6)));  // outside the fold: stays
    probe.carets().normalize_and_dedup();
    view.toggle_fold_for_header(0, true);
    EXPECT_EQ(probe.folds().collapsed(), (std::vector<FoldRange>{{0, 3}}));
    ASSERT_EQ(view.carets().items.size(), 2u);
    EXPECT_EQ(view.carets().items[0], Caret::at(start_of(0)));
    EXPECT_EQ(view.carets().items[1], Caret::at(start_of(6)));
    // The header keeps the fold closed at the next user action.
    view.after_user_action(false);
    EXPECT_EQ(probe.folds().collapsed().size(), 1u);
    view.toggle_fold_for_header(0, true);
    EXPECT_TRUE(probe.folds().collapsed().empty());
    view.toggle_fold_for_header(4, true);  // not a header: nothing
    EXPECT_TRUE(probe.folds().collapsed().empty());
}

TEST_F(TextViewFoldsTest, ToggleAtCaretPicksHeaderThenCollapsedThenEnclosingFold) {
    bind(kNested);
    view.reset_carets_to(start_of(1));  // heads 1..3
    view.toggle_fold_at_caret();
    EXPECT_EQ(probe.folds().collapsed(), (std::vector<FoldRange>{{1, 3}}));
    view.toggle_fold_at_caret();
    EXPECT_TRUE(probe.folds().collapsed().empty());
    view.reset_carets_to(start_of(2));  // the innermost fold around line 2
    view.toggle_fold_at_caret();
    EXPECT_EQ(probe.folds().collapsed(), (std::vector<FoldRange>{{1, 3}}));
    EXPECT_EQ(view.carets().primary().head, start_of(1));
    probe.folds().open_all();

    view.reset_carets_to(start_of(7));  // inside 5..7, heads nothing
    view.toggle_fold_at_caret();
    EXPECT_EQ(probe.folds().collapsed(), (std::vector<FoldRange>{{5, 7}}));
    EXPECT_EQ(view.carets().primary().head, start_of(5));

    // A caret put inside a collapsed body from outside (a search, say): the
    // command opens the fold that holds it.
    probe.folds().open_all();
    probe.folds().collapse({0, 3});
    view.reset_carets_to(start_of(3));
    view.toggle_fold_at_caret();
    EXPECT_TRUE(probe.folds().collapsed().empty());

    view.reset_carets_to(start_of(4));  // no fold around line 4
    view.toggle_fold_at_caret();
    EXPECT_TRUE(probe.folds().collapsed().empty());
}

TEST_F(TextViewFoldsTest, ToggleAtCaretDoesNothingWithoutDocument) {
    view.toggle_fold_at_caret();
    view.toggle_fold_for_header(0, false);
    EXPECT_TRUE(probe.folds().collapsed().empty());
}

TEST_F(TextViewFoldsTest, GutterClicksActPerColumn) {
    bind(kNested);
    ASSERT_TRUE(probe.layout());
    const int cw = view.char_width();
    ASSERT_GT(cw, 0);
    ASSERT_EQ(view.breakpoint_col_width(), cw);
    ASSERT_EQ(view.fold_marker_width(), cw);
    const int bp_x = TextView::kGutterLeftMargin + cw / 2;
    const int fold_x = TextView::kGutterLeftMargin + cw + cw / 2;
    const int number_x = view.diff_gutter_x0() + cw;

    QSignalSpy breakpoints(&view, &TextView::breakpointToggleRequested);
    click(gutter_point(bp_x, 4));
    ASSERT_EQ(breakpoints.count(), 1);
    EXPECT_EQ(breakpoints.at(0).at(0).value<quint32>(), 4u);
    EXPECT_TRUE(probe.folds().collapsed().empty());

    click(gutter_point(fold_x, 0));
    EXPECT_EQ(probe.folds().collapsed(), (std::vector<FoldRange>{{0, 3}}));
    click(gutter_point(fold_x, 0));
    EXPECT_TRUE(probe.folds().collapsed().empty());
    click(gutter_point(fold_x, 4));  // no fold heads line 4
    EXPECT_TRUE(probe.folds().collapsed().empty());

    click(gutter_point(number_x, 4));
    EXPECT_EQ(view.carets().items.size(), 1u);
    EXPECT_EQ(view.carets().primary().anchor, start_of(4));
    EXPECT_EQ(view.carets().primary().head, start_of(5));
    click(gutter_point(number_x, 8));  // the last line ends at the document's end
    EXPECT_EQ(view.carets().primary().anchor, start_of(8));
    EXPECT_EQ(view.carets().primary().head, doc.table.size());
    EXPECT_EQ(breakpoints.count(), 1);
}

TEST_F(TextViewFoldsTest, ChangeMarkersReactOnNumbersAndRightMarginOnly) {
    bind(zun_test::numbered_lines(30));
    view.set_diff_markers({{TextView::DiffMarker::kModified, 3, 2}, {TextView::DiffMarker::kDeleted, 10, 5}});
    QSignalSpy clicks(&view, &TextView::gutterDiffClicked);
    QSignalSpy breakpoints(&view, &TextView::breakpointToggleRequested);
    const int x0 = view.diff_gutter_x0();
    const uint64_t anchor_before = view.carets().primary().anchor;

    struct Case {
        int x;
        uint32_t line;
        bool emits;
    };
    const Case cases[] = {
        {x0, 3, true},                      // first pixel of the numbers
        {view.gutter_width() - 1, 4, true},   // the border
        {x0 - 1, 3, false},                 // fold column
        {TextView::kGutterLeftMargin, 4, false},  // breakpoint column
        {x0 + 2, 5, false},                 // past the modified lines
        {x0 + 2, 10, true},                 // a deletion marker on its first line
        {x0 + 2, 11, false},                // and nowhere else
    };
    for (const Case& c : cases) {
        clicks.clear();
        EXPECT_EQ(probe.try_emit_gutter_click(gutter_point(c.x, c.line)), c.emits) << c.x << " " << c.line;
        ASSERT_EQ(clicks.count(), c.emits ? 1 : 0) << c.x << " " << c.line;
        if (c.emits) {
            EXPECT_EQ(clicks.at(0).at(0).toInt(), static_cast<int>(c.line));
            EXPECT_EQ(clicks.at(0).at(1).toRect(), view.diff_row_rect(static_cast<int>(c.line)));
        }
    }
    EXPECT_FALSE(probe.try_emit_gutter_click(QPoint(view.gutter_width(), 2)));  // the text area

    // A mouse press on a marked line number reports the marker and leaves the
    // selection alone.
    clicks.clear();
    click(gutter_point(x0 + 2, 3));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(view.carets().primary().anchor, anchor_before);
    EXPECT_EQ(breakpoints.count(), 0);
}

TEST_F(TextViewFoldsTest, RowRectFollowsScrolling) {
    bind(zun_test::numbered_lines(400));
    const QRect top = view.diff_row_rect(0);
    EXPECT_EQ(top, QRect(0, 0, view.viewport()->width(), view.row_height()));
    view.verticalScrollBar()->setValue(5);
    ASSERT_EQ(view.verticalScrollBar()->value(), 5);
    EXPECT_EQ(view.diff_row_rect(7).y(), 2 * view.row_height());
    QSignalSpy clicks(&view, &TextView::gutterDiffClicked);
    view.set_diff_markers({{TextView::DiffMarker::kAdded, 7, 1}});
    EXPECT_TRUE(probe.try_emit_gutter_click(QPoint(view.diff_gutter_x0(), 2 * view.row_height() + 1)));
    EXPECT_FALSE(probe.try_emit_gutter_click(QPoint(view.diff_gutter_x0(), 1)));  // line 5
}

}  // namespace
}  // namespace zun_app
