#include "app/format_views/diff/diff_body.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/format_views/diff/diff_fonts.h"
#include "app/format_views/diff/diff_test_support.h"
#include "app/settings_themes/themes/theme_manager.h"
#include "pixel_probe.h"
#include "qt_printers.h"
#include "text_view_test_support.h"

namespace {

using zun_app::BtnState;
using zun_app::DiffBody;
using zun_app::DiffModel;
using zun_test::added_row;
using zun_test::context_row;
using zun_test::diff_model;
using zun_test::hunk;
using zun_test::items_text;
using zun_test::removed_row;
using zun_test::send_mouse;

const zun_app::ThemeTokens& tokens() { return zun_app::ThemeManager::instance().tokens(); }

// A body shown at 900 x 400 over a model the test owns.
class DiffBodyTest : public ::testing::Test {
protected:
    void show(DiffModel model, int width = 900, int height = 400) {
        model_ = std::move(model);
        body_ = std::make_unique<DiffBody>(&model_);
        body_->set_hunk_callback([this](int op, int h) { calls_.emplace_back(op, h); });
        body_->resize(width, height);
        body_->show();
        relayout();
    }
    void relayout() {
        body_->rebuild_layout();
        body_->update_scrollbars();
    }
    QImage paint() { return zun_test::grab_image(*body_->viewport()); }
    QWidget* viewport() { return body_->viewport(); }

    DiffModel model_;
    std::unique_ptr<DiffBody> body_;
    std::vector<std::pair<int, int>> calls_;
};

TEST_F(DiffBodyTest, BandsStandBeforeEachRunOfOneHunksRows) {
    struct Case {
        const char* name;
        DiffModel model;
        std::string want_items;
        std::vector<int> want_hunks;
    };
    const int max = std::numeric_limits<int32_t>::max();
    const std::vector<Case> cases = {
        {"rows outside every hunk get no band",
         diff_model({context_row(1, 1), context_row(2, 2), removed_row(3), added_row(3), context_row(4, 4),
                     context_row(9, 9)},
                    {hunk(2, 3, 2, 3)}),
         "R0 B0 R1 R2 R3 R4 R5", {-1, 0, 0, 0, 0, -1}},
        {"a hunk interrupted by rows of no hunk has one band",
         diff_model({added_row(1), context_row(40, 50), added_row(2)}, {hunk(1, 0, 1, 2)}), "B0 R0 R1 R2", {0, -1, 0}},
        {"the old side decides only for a row without a new-side line",
         diff_model({removed_row(5), context_row(5, 20), removed_row(0), removed_row(-3, QStringLiteral("x"), -1)},
                    {hunk(5, 1, 5, 0)}),
         "B0 R0 R1 R2 R3", {0, -1, -1, -1}},
        {"the first hunk in list order wins; a hunk without rows gets no band",
         diff_model({added_row(5), added_row(10), added_row(11), added_row(15)},
                    {hunk(0, 0, 10, 2), hunk(0, 0, 1, 20), hunk(0, 0, 30, 1)}),
         "B1 R0 B0 R1 R2 B1 R3", {1, 0, 0, 1}},
        {"empty and negative ranges own nothing",
         diff_model({added_row(1), removed_row(2)}, {hunk(1, 0, 1, 0), hunk(2, -4, 1, -5)}), "R0 R1", {-1, -1}},
        {"ranges at the top of 32 bits do not wrap",
         diff_model({added_row(max), removed_row(max)}, {hunk(max, max, max, max)}), "B0 R0 R1", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.model);
        EXPECT_EQ(items_text(body_->items()), c.want_items);
        EXPECT_EQ(std::vector<int>(body_->hunk_of_row().begin(), body_->hunk_of_row().end()), c.want_hunks);
    }
}

// Against the rule read literally (every row against every hunk), on rows
// and hunks in any order, overlapping or not.
TEST(DiffLayout, RowToHunkAgreesWithTheFirstMatchingHunk) {
    std::mt19937 rng(1541);
    for (int round = 0; round < 300; ++round) {
        std::vector<zun_app::HunkRange> hunks(rng() % 12);
        for (auto& h : hunks) {
            h = {static_cast<int32_t>(rng() % 60) - 5, static_cast<int32_t>(rng() % 9) - 2,
                 static_cast<int32_t>(rng() % 60) - 5, static_cast<int32_t>(rng() % 9) - 2};
        }
        std::vector<zun_app::RowLines> rows(rng() % 80);
        int line = 0;
        for (auto& r : rows) {
            line += static_cast<int>(rng() % 3);
            r = {rng() % 4 == 0 ? 0 : static_cast<int32_t>(rng() % 2 == 0 ? line : rng() % 70),
                 rng() % 3 == 0 ? -1 : static_cast<int32_t>(rng() % 2 == 0 ? line : rng() % 70)};
        }
        const std::vector<int32_t> found = zun_app::hunks_of_rows(rows, hunks);
        ASSERT_EQ(found.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            int32_t want = -1;
            const bool by_new = rows[i].right_line >= 1;
            const int32_t line_of_row = by_new ? rows[i].right_line : rows[i].left_line;
            if (by_new || rows[i].left_line >= 1) {
                for (size_t k = 0; k < hunks.size() && want < 0; ++k) {
                    const int32_t start = by_new ? hunks[k].new_start : hunks[k].old_start;
                    const int32_t count = by_new ? hunks[k].new_count : hunks[k].old_count;
                    if (count > 0 && start <= line_of_row && line_of_row < start + count) want = static_cast<int32_t>(k);
                }
            }
            ASSERT_EQ(found[i], want) << "round " << round << " row " << i;
        }
    }
}

TEST(DiffBodyHeader, SplitsIntoLabelAndContext) {
    struct Case {
        QString header, label, context;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("@@ -1,2 +1,3 @@ int main()"), QStringLiteral("@@ -1,2 +1,3 @@"), QStringLiteral("int main()")},
        {QStringLiteral("  no markers here  "), QStringLiteral("  no markers here  "), QString()},
        {QStringLiteral("  @@ -1 +1  "), QStringLiteral("@@ -1 +1"), QString()},
        {QStringLiteral("@@@ x"), QStringLiteral("@@@ x"), QString()},
        {QStringLiteral(" @@ -1 +1 @@ "), QStringLiteral("@@ -1 +1 @@"), QString()},
        {QStringLiteral("@@ -7,3 +7,4 @@   функция «ёж» 🙂 @@ שלום  "), QStringLiteral("@@ -7,3 +7,4 @@"),
         QStringLiteral("функция «ёж» 🙂 @@ שלום")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        QString label = QStringLiteral("stale");
        QString context = QStringLiteral("stale");
        DiffBody::split_header(c.header, &label, &context);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(context, c.context);
    }
}

TEST_F(DiffBodyTest, BandChipsFollowTheAxisTheFileAndTheState) {
    struct Case {
        const char* name;
        int staged;
        bool untracked, blocked;
        int hover_op;   // the chip of hunk 0 the pointer rests on; -1 for none
        int plan_hunk;  // the band planned
        std::vector<std::pair<int, BtnState>> want;  // (op, state), right to left
    };
    const std::vector<Case> cases = {
        {"unstaged: discard, then stage", 0, false, false, -1, 0, {{2, BtnState::Normal}, {0, BtnState::Normal}}},
        {"staged: unstage only", 1, false, false, -1, 0, {{1, BtnState::Normal}}},
        {"untracked: no discard", 0, true, false, -1, 0, {{0, BtnState::Normal}}},
        {"hover lights one chip of its own hunk", 0, false, false, 2, 0, {{2, BtnState::Hover}, {0, BtnState::Normal}}},
        {"hover on another hunk lights nothing", 0, false, false, 2, 1, {{2, BtnState::Normal}, {0, BtnState::Normal}}},
        {"blocked: every chip disabled, hover or not", 0, false, true, 0, 0,
         {{2, BtnState::Disabled}, {0, BtnState::Disabled}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiffModel model = diff_model({added_row(1), added_row(5)}, {hunk(0, 0, 1, 1), hunk(0, 0, 5, 1)}, c.staged);
        model.untracked = c.untracked;
        show(model);
        paint();
        for (const DiffBody::ChipHit& chip : body_->chips()) {
            if (chip.hunk == 0 && chip.op == c.hover_op) send_mouse(viewport(), QEvent::MouseMove, chip.rect.center());
        }
        body_->set_blocked(c.blocked);
        body_->set_blocked_reason(QStringLiteral("Save the file to stage hunks"));
        const DiffBody::BandPlan plan = body_->band_plan(c.plan_hunk, 0, 900);
        ASSERT_EQ(plan.chips.size(), c.want.size());
        int right = 900 - 14;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(plan.chips[i].op, c.want[i].first);
            EXPECT_EQ(plan.chips[i].state, c.want[i].second);
            EXPECT_EQ(plan.chips[i].rect, QRect(right - 28, 2, 28, 22));
            EXPECT_EQ(plan.chips[i].destructive, c.want[i].first == 2);
            right -= 28 + 6;
        }
        EXPECT_EQ(plan.chips_left, right);
        EXPECT_EQ(plan.pill.isNull(), !c.blocked);
    }
}

TEST_F(DiffBodyTest, TheReasonPillAndANarrowBandLeaveOutTheContext) {
    const QString header = QStringLiteral("@@ -120,7 +120,9 @@ void Document::apply_edit(const Edit& edit) «ёж»");
    show(diff_model({added_row(120)}, {hunk(120, 7, 120, 9, header)}));
    const int label_width = QFontMetrics(zun_app::diff_mono_font(11)).horizontalAdvance(QStringLiteral("@@ -120,7 +120,9 @@"));
    const QString reason = QStringLiteral("Save the file to stage hunks");
    const int reason_width = QFontMetrics(zun_app::diff_ui_font(11)).horizontalAdvance(reason);

    const DiffBody::BandPlan wide = body_->band_plan(0, 100, 900);
    EXPECT_EQ(wide.label, QStringLiteral("@@ -120,7 +120,9 @@"));
    EXPECT_EQ(wide.context, QStringLiteral("void Document::apply_edit(const Edit& edit) «ёж»"));
    EXPECT_EQ(wide.context_width, wide.chips_left - label_width - 32);
    EXPECT_GE(wide.context_width, 11);

    body_->set_blocked(true);
    body_->set_blocked_reason(reason);
    const DiffBody::BandPlan blocked = body_->band_plan(0, 100, 900);
    const int px = blocked.chips_left - reason_width - 41;
    EXPECT_EQ(blocked.pill, QRect(px, 104, reason_width + 33, 18));
    EXPECT_EQ(blocked.reason, reason);
    EXPECT_EQ(blocked.context_width, px - label_width - 32);

    // Narrow enough that the label, chips and pill leave under 11 pixels.
    const int narrow_width = 14 + 68 + reason_width + 41 + label_width + 32 + 10;
    const DiffBody::BandPlan narrow = body_->band_plan(0, 100, narrow_width);
    EXPECT_LT(narrow.context_width, 11);

    // A blocked body without a reason shows no pill.
    body_->set_blocked_reason(QString());
    EXPECT_TRUE(body_->band_plan(0, 100, 900).pill.isNull());
}

TEST_F(DiffBodyTest, PaintingRecordsTheChipsOfVisibleBandsTopToBottomRightToLeft) {
    show(diff_model({added_row(1), context_row(1, 2), removed_row(9), added_row(10)},
                    {hunk(0, 0, 1, 1), hunk(9, 1, 10, 1)}));
    paint();
    const std::vector<DiffBody::ChipHit>& chips = body_->chips();
    ASSERT_EQ(chips.size(), 4u);
    const std::vector<std::pair<int, int>> want = {{2, 0}, {0, 0}, {2, 1}, {0, 1}};
    for (size_t i = 0; i < chips.size(); ++i) {
        EXPECT_EQ(std::make_pair(static_cast<int>(chips[i].op), static_cast<int>(chips[i].hunk)), want[i]);
    }
    const int row_h = tokens().rowH;
    EXPECT_EQ(chips[0].rect, QRect(900 - 42, 2, 28, 22));
    EXPECT_EQ(chips[2].rect.top(), 27 + 2 * row_h + 2);  // under the first band and its two rows

    // A click on a chip asks for its hunk; other buttons and blocked clicks do not.
    send_mouse(viewport(), QEvent::MouseButtonPress, chips[3].rect.center());
    send_mouse(viewport(), QEvent::MouseButtonPress, chips[1].rect.center(), Qt::RightButton);
    send_mouse(viewport(), QEvent::MouseButtonPress, QPoint(10, 10));
    body_->set_blocked(true);
    send_mouse(viewport(), QEvent::MouseButtonPress, chips[0].rect.center());
    EXPECT_EQ(calls_, (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(DiffBodyTest, HoverSetsThePairTheTooltipAndTheCursorUnlessBlocked) {
    show(diff_model({added_row(1)}, {hunk(0, 0, 1, 1)}));
    paint();
    ASSERT_EQ(body_->chips().size(), 2u);
    const QRect discard = body_->chips()[0].rect;
    const QRect stage = body_->chips()[1].rect;

    send_mouse(viewport(), QEvent::MouseMove, stage.center());
    EXPECT_EQ(std::make_pair(body_->hover_hunk(), body_->hover_op()), std::make_pair(0, 0));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Stage hunk"));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);
    send_mouse(viewport(), QEvent::MouseMove, discard.center());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Discard hunk"));
    send_mouse(viewport(), QEvent::MouseMove, QPoint(5, 200));
    EXPECT_EQ(std::make_pair(body_->hover_hunk(), body_->hover_op()), std::make_pair(-1, -1));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);

    ASSERT_TRUE(zun_test::wait_until([] { return !QToolTip::isVisible(); }, 30000));

    body_->set_blocked(true);
    send_mouse(viewport(), QEvent::MouseMove, stage.center());
    EXPECT_EQ(std::make_pair(body_->hover_hunk(), body_->hover_op()), std::make_pair(0, 0));
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DiffBodyTest, TheContextMenuOffersTheHunkOfWhatIsUnderThePointer) {
    struct Case {
        const char* name;
        int staged;
        bool untracked, blocked;
        QStringList want;  // entries for the band
    };
    const std::vector<Case> cases = {
        {"unstaged", 0, false, false, {QStringLiteral("Stage Hunk"), QStringLiteral("Discard Hunk")}},
        {"staged", 1, false, false, {QStringLiteral("Unstage Hunk")}},
        {"untracked", 0, true, false, {QStringLiteral("Stage Hunk")}},
        {"blocked", 0, false, true, {QStringLiteral("Stage Hunk"), QStringLiteral("Discard Hunk")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Items: R0 (no hunk), B0, R1, R2 (hunk 0).
        DiffModel model = diff_model({context_row(1, 1), removed_row(2), added_row(2)}, {hunk(2, 1, 2, 1)}, c.staged);
        model.untracked = c.untracked;
        show(model);
        body_->set_blocked(c.blocked);
        const int row_h = tokens().rowH;
        EXPECT_TRUE(body_->context_menu_at(row_h / 2) == nullptr);  // the row of no hunk
        for (const int y : {row_h + 5, row_h + 27 + row_h + 3}) {  // the band, then the hunk's second row
            const std::unique_ptr<QMenu> menu = body_->context_menu_at(y);
            ASSERT_TRUE(menu != nullptr);
            QStringList texts;
            for (QAction* action : menu->actions()) {
                texts << action->text();
                EXPECT_EQ(action->isEnabled(), !c.blocked);
                EXPECT_FALSE(action->icon().isNull());
            }
            EXPECT_EQ(texts, c.want);
            menu->actions().back()->trigger();
        }
        EXPECT_TRUE(body_->context_menu_at(row_h + 27 + 2 * row_h + 1) == nullptr);  // below the last row
        const int last_op = c.staged == 1 ? 1 : c.untracked ? 0 : 2;
        const std::vector<std::pair<int, int>> want_calls(c.blocked ? 0 : 2, std::make_pair(last_op, 0));
        EXPECT_EQ(calls_, want_calls);
        calls_.clear();
    }
}

TEST_F(DiffBodyTest, WithoutCountsTheEmptyStateShowsAndNoChipCanBeHit) {
    DiffModel model = diff_model({removed_row(1), added_row(1)}, {hunk(1, 1, 1, 1)});
    model.added = model.removed = 0;
    show(model);
    const QImage image = paint();
    EXPECT_TRUE(body_->chips().empty());
    EXPECT_EQ(items_text(body_->items()), "B0 R0 R1");  // laid out, but not painted
    // No band or row tint anywhere, only the background and the faint state.
    EXPECT_EQ(zun_test::count_near(image, QRect(0, 0, 900, 30), tokens().chrome2, 0), 0);
    EXPECT_EQ(zun_test::count_near(image, QRect(0, 0, 900, 30), tokens().bg, 0), 900 * 30);
    send_mouse(viewport(), QEvent::MouseButtonPress, QPoint(900 - 30, 13));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(DiffBodyTest, TheScrollRangeCoversTheItemsBeyondTheViewport) {
    show(diff_model({added_row(1), added_row(2)}, {hunk(0, 0, 1, 2)}), 600, 300);
    EXPECT_EQ(body_->verticalScrollBar()->maximum(), 0);

    DiffModel tall;
    for (int i = 1; i <= 1000; ++i) tall.rows.append(zun_test::added_row(i));
    for (int i = 0; i < 100; ++i) tall.hunks.append(hunk(0, 0, 1 + 10 * i, 10));
    tall.added = 1000;
    show(tall, 600, 300);
    const int row_h = tokens().rowH;
    const int viewport_height = viewport()->height();
    EXPECT_EQ(body_->content_height(), 1000 * row_h + 100 * DiffBody::kBandHeight);
    EXPECT_EQ(body_->verticalScrollBar()->maximum(), body_->content_height() - viewport_height);
    EXPECT_EQ(body_->verticalScrollBar()->pageStep(), viewport_height);
    EXPECT_EQ(body_->verticalScrollBar()->singleStep(), row_h);
    // Each band stands where the heights above it put it.
    for (size_t i = 0; i < body_->items().size(); i += 37) {
        int64_t top = 0;
        for (size_t j = 0; j < i; ++j) top += body_->items()[j].kind == zun_app::kItemBand ? DiffBody::kBandHeight : row_h;
        EXPECT_EQ(body_->item_top(i), top);
    }

    // The last band at the bottom of the range: its chips are recorded where
    // it is painted.
    body_->verticalScrollBar()->setValue(body_->verticalScrollBar()->maximum());
    paint();
    ASSERT_FALSE(body_->chips().empty());
    EXPECT_EQ(body_->chips().back().hunk, 99);
    EXPECT_EQ(body_->chips().back().rect.top(),
              static_cast<int>(body_->item_top(body_->items().size() - 11) - body_->verticalScrollBar()->value()) + 2);
}

// The tints of a side-by-side pair and the highlight of a changed part.
TEST_F(DiffBodyTest, ChangedRowsTintTheirSidesAndMarkTheirSpans) {
    DiffModel model = diff_model({removed_row(1, QStringLiteral("aé=b")), added_row(1, QStringLiteral("aé≠b"))},
                                 {hunk(1, 1, 1, 1)});
    model.rows[0].spans = {{2, 1}};
    show(model);
    const QImage image = paint();
    const int row_h = tokens().rowH;
    const int removed_top = DiffBody::kBandHeight;
    const QColor removed_left = zun_test::blend(tokens().delBg, tokens().bg);
    const QColor filler = zun_test::blend(tokens().diffFiller, tokens().bg);
    const QColor added_right = zun_test::blend(tokens().addBg, tokens().bg);
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(30, removed_top + 1), removed_left));
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(600, removed_top + 1), filler));
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(30, removed_top + row_h + 1), filler));
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(600, removed_top + row_h + 1), added_right));

    // The span covers the "=" only: its outline sits on the row's third pixel.
    const QFontMetrics metrics(zun_app::diff_mono_font(std::max(11, static_cast<int>(tokens().fontSize))));
    const int x = 64 + metrics.horizontalAdvance(QStringLiteral("aé"));
    const int w = metrics.horizontalAdvance(QStringLiteral("="));
    const int edge_y = removed_top + 2;
    EXPECT_FALSE(zun_test::near_color(image.pixelColor(x + w / 2, edge_y), removed_left, 1));
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(x - 2, edge_y), removed_left));
    EXPECT_TRUE(zun_test::near_color(image.pixelColor(x + w + 2, edge_y), removed_left));
}

}  // namespace

namespace {

// What of a line a column measures and draws: all of a short one, a bounded
// start of a long one, never half of a surrogate pair.
TEST(DiffShownText, AColumnTakesOnlyTheStartItCanShow) {
    const QString ten_mib(10 << 20, QLatin1Char('x'));
    QString emoji_line;
    for (int i = 0; i < 400; ++i) emoji_line += QStringLiteral("🙂");
    struct Case {
        const char* name;
        QString text;
        int width;
        qsizetype want_size;
    };
    const std::vector<Case> cases = {
        {"a short line whole", QStringLiteral("שלום 🙂 漢字"), 300, 10},
        {"a 10 MiB line to its column and a little more", ten_mib, 700, 716},
        {"no column: only the slack", ten_mib, -5, 16},
        {"a cut never splits a surrogate pair", emoji_line, 101, 116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = zun_app::shown_part(c.text, c.width);
        EXPECT_EQ(shown.size(), c.want_size);
        EXPECT_TRUE(c.text.startsWith(shown));
        EXPECT_FALSE(shown.back().isHighSurrogate());
    }
}

}  // namespace
