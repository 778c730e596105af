#include "app/text_view/view/text_view.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/editing/caret_steps.h"
#include "editor/document/document.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;
using editor::layout::RowRef;

// `n` words of four letters, each followed by a space.
std::string words(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "w" + std::to_string(100 + i).substr(1) + "x ";
    return text;
}

// One chain request as the view emitted it.
struct ChainRequest {
    uint64_t serial = 0;
    std::vector<size_t> points;
    size_t depth = 0;
};

class CaretMovesTest : public ::testing::Test {
protected:
    CaretMovesTest() {
        view.set_font_override(zun_test::view_test_font());
        view.resize(300, 400);
        QObject::connect(&view, &TextView::selectionChainsRequested,
                         [this](quint64 serial, const std::vector<size_t>& points, size_t depth) {
                             requests.push_back({serial, points, depth});
                         });
    }

    void bind(std::string text, bool wrap) {
        doc.replace_all(std::move(text));
        view.set_word_wrap(wrap);
        view.setDocument(&doc);
        probe.layout()->lay_out_all();
        probe.recompute_scrollbars();
    }
    uint64_t line_start(uint32_t line) const { return doc.table.offset_of_line(line); }
    // The offset where visual row `row` starts.
    uint64_t row_start(int row) const {
        const RowRef r = probe.layout()->row_at(row);
        return line_start(r.line) + r.start;
    }
    uint64_t row_end(int row) const {
        const RowRef r = probe.layout()->row_at(row);
        return line_start(r.line) + r.end;
    }
    // The viewport point over byte `byte` of the line that row `row` shows.
    QPoint point_over(int row, uint64_t byte) const {
        const RowRef r = probe.layout()->row_at(row);
        const float x = probe.layout()->x_at(r.line, r.sub_row, byte) + r.indent;
        const int top = row - view.verticalScrollBar()->value();
        return {view.gutter_width() + static_cast<int>(x) + 1 - view.horizontalScrollBar()->value(),
                top * view.row_height() + view.row_height() / 2};
    }
    void set_carets(std::vector<Caret> items) { view.set_carets(std::move(items)); }
    // Answers the last request with one chain per point.
    void answer(const TextView::SelectionChains& chains) {
        ASSERT_FALSE(requests.empty());
        view.apply_selection_chains(requests.back().serial, chains, requests.back().points);
    }
    std::pair<uint64_t, uint64_t> primary_span() const {
        return {view.carets().primary().anchor, view.carets().primary().head};
    }

    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
    std::vector<ChainRequest> requests;
};

// Visual moves ---------------------------------------------------------------------------

TEST_F(CaretMovesTest, VisualDownMovesOnlyThePrimaryAndMergesCaretsOnItsHead) {
    bind(words(60) + "\nshort\n" + words(60), true);
    ASSERT_GE(probe.layout()->effective_rows(0), 3) << "the first line must wrap";
    const float x = probe.layout()->x_at(0, 0, 6);
    const uint64_t landing = line_start(0) + probe.layout()->byte_at_x(0, 1, x);
    ASSERT_GT(landing, row_start(1));
    const Caret other = Caret::spanning(line_start(2) + 3, line_start(2) + 1);
    set_carets({Caret::at(6), Caret::at(landing), other});

    view.move_caret_visual(1, false);
    ASSERT_EQ(view.carets().items.size(), 2u);
    EXPECT_EQ(view.carets().primary(), [&] {
        Caret c = Caret::at(landing);
        c.preferred_x = x;
        return c;
    }());
    EXPECT_EQ(view.carets().items[1], other) << "the other carets do not move";

    view.move_caret_visual(-1, true);
    EXPECT_EQ(primary_span(), std::make_pair(landing, uint64_t{6}));
    view.move_caret_visual(-1, false);  // above the first row: stays on it
    EXPECT_EQ(view.carets().primary().head, 6u);
}

TEST_F(CaretMovesTest, VisualMovesKeepThePreferredX) {
    bind("0123456789abcdef\nab\n0123456789abcdef\n", false);
    set_carets({Caret::at(9)});
    const float x = probe.layout()->x_at(0, 0, 9);
    view.move_caret_visual(1, false);
    EXPECT_EQ(view.carets().primary().head, line_start(1) + 2) << "the end of the short line";
    EXPECT_EQ(view.carets().primary().preferred_x, x);
    view.move_caret_visual(1, false);
    EXPECT_EQ(view.carets().primary().head, line_start(2) + 9) << "back on the first column";
    view.move_caret_visual(-2, false);
    EXPECT_EQ(view.carets().primary().head, 9u);
    // Any other move clears the hint, and the next visual move starts afresh.
    view.set_primary_range(3, 3);
    view.move_caret_visual(2, false);
    EXPECT_EQ(view.carets().primary().head, line_start(2) + 3);
}

TEST_F(CaretMovesTest, VisualHomeAndEndFollowTheWrappedRow) {
    bind(words(60), true);
    ASSERT_GE(probe.layout()->total_rows(), 4u);
    set_carets({Caret::at(row_start(1) + 2)});

    view.move_caret_visual_home_end(true, false);
    EXPECT_EQ(view.carets().primary().head, row_end(1));
    EXPECT_EQ(view.carets().primary().end_affinity, 1u);
    view.move_caret_visual_home_end(true, false);  // still the same row
    EXPECT_EQ(view.carets().primary().head, row_end(1));

    view.move_caret_visual_home_end(false, true);
    EXPECT_EQ(primary_span(), std::make_pair(row_end(1), row_start(1)));
    EXPECT_EQ(view.carets().primary().end_affinity, 0u);
    EXPECT_EQ(view.carets().primary().preferred_x, Caret::kNoX);
    view.move_caret_visual_home_end(false, false);  // the start of row 1, not of row 0
    EXPECT_EQ(view.carets().primary().head, row_start(1));

    // At the start of a continuation row a down move goes to the next row.
    view.move_caret_visual(1, false);
    EXPECT_EQ(view.carets().primary().head, row_start(2));
}

TEST_F(CaretMovesTest, ADownMovePastARowsEndStaysOnThatRow) {
    // The caret keeps the x of a line as wide as the wrapped rows below it,
    // so it lands on their last stops, each also the next row's start.
    bind(words(60), true);
    const uint64_t row_bytes = row_end(0) - row_start(0);
    bind(std::string(row_bytes, 'a') + "\n" + words(60), true);
    ASSERT_EQ(probe.layout()->effective_rows(0), 1);
    ASSERT_GE(probe.layout()->effective_rows(1), 3);
    set_carets({Caret::at(row_bytes)});
    view.move_caret_visual(1, false);
    EXPECT_EQ(view.carets().primary().head, row_end(1));
    EXPECT_EQ(view.carets().primary().end_affinity, 1u) << "drawn at the end of the row it moved to";
    view.move_caret_visual(1, false);
    EXPECT_EQ(view.carets().primary().head, row_end(2)) << "one row further, not two";
    view.move_caret_visual(-1, false);
    EXPECT_EQ(view.carets().primary().head, row_end(1));
}

TEST_F(CaretMovesTest, NoCaretStopBetweenCrAndLf) {
    // The raw bytes of a mapped file keep their CR LF pairs.
    doc.table = editor::PieceTable(std::string("0123456789\r\nab\r\n0123456789\r\n"));
    doc.keep_bytes = true;
    view.setDocument(&doc);
    probe.recompute_scrollbars();
    const editor::PieceTable& table = doc.table;
    set_carets({Caret::at(9)});
    view.move_caret_visual_home_end(true, false);
    EXPECT_EQ(view.carets().primary().head, 10u) << "End stops before the CR";
    view.move_caret_visual(1, false);
    EXPECT_EQ(view.carets().primary().head, line_start(1) + 2);
    EXPECT_FALSE(is_inside_crlf(table, view.carets().primary().head));

    // A click far right of a line lands before its CR.
    for (int row = 0; row < 3; ++row) {
        const uint64_t at = view.position_at(QPoint(view.viewport()->width() - 2, row * view.row_height() + 2));
        EXPECT_FALSE(is_inside_crlf(table, at)) << row;
        EXPECT_EQ(table.at(at), '\r') << row;
    }
}

// The offset under a point -----------------------------------------------------------

TEST_F(CaretMovesTest, PositionAtMapsRowsAndColumns) {
    EXPECT_EQ(view.position_at(QPoint(50, 5)), 0u) << "no document";
    bind(words(60) + "\n" + zun_test::numbered_lines(40), true);
    ASSERT_GE(probe.layout()->effective_rows(0), 3);
    const int rows = static_cast<int>(probe.layout()->total_rows());
    const int h = view.row_height();

    EXPECT_EQ(view.position_at(QPoint(60, -h - 1)), 0u) << "above the text";
    view.verticalScrollBar()->setValue(1);
    ASSERT_EQ(view.verticalScrollBar()->value(), 1);
    EXPECT_EQ(view.position_at(QPoint(60, -2 * h - 1)), 0u) << "above the text while scrolled";
    EXPECT_EQ(view.position_at(QPoint(60, (rows - 1) * h + 1)), doc.table.size()) << "below the last row";

    // The gutter maps through x 0: the first stop of its row.
    EXPECT_EQ(view.position_at(QPoint(1, 1)), row_start(1));
    EXPECT_EQ(view.position_at(QPoint(view.gutter_width() / 2, h + 1)), row_start(2));

    // On a wrapped continuation row (now the top one), the byte under the point.
    const RowRef r = probe.layout()->row_at(2);
    ASSERT_FALSE(r.first);
    for (const uint64_t byte : {r.start, r.start + 3, r.end - 1}) {
        EXPECT_EQ(view.position_at(point_over(2, byte)), line_start(0) + byte) << byte;
    }
    EXPECT_EQ(view.position_at(point_over(rows - 1, 2)), line_start(40) + 2);
}

TEST_F(CaretMovesTest, PositionAtFollowsTheHorizontalScroll) {
    bind(std::string(300, 'z') + "\n", false);
    probe.metrics().widen_to(static_cast<int>(probe.layout()->x_at(0, 0, 300)) + 10);
    probe.recompute_scrollbars();
    view.horizontalScrollBar()->setValue(view.char_width() * 20);
    ASSERT_GT(view.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(view.position_at(point_over(0, 25)), 25u);
}

// Select line --------------------------------------------------------------------------

TEST_F(CaretMovesTest, SelectLineGrowsByALineEachTime) {
    view.select_line();  // no document: nothing
    bind(zun_test::numbered_lines(6), false);
    QSignalSpy moved(&view, &TextView::caretMoved);
    set_carets({Caret::at(line_start(4) + 3), Caret::at(2)});
    view.select_line();
    EXPECT_EQ(view.carets().items.size(), 1u);
    EXPECT_EQ(primary_span(), std::make_pair(line_start(4), line_start(5)));
    EXPECT_EQ(moved.count(), 1);
    view.select_line();
    EXPECT_EQ(primary_span(), std::make_pair(line_start(4), doc.table.size()));
}

// Semantic selection --------------------------------------------------------------------

//                  0         1
//                  012345678901234567
constexpr char kNested[] = "aa (bb [cc] dd) ee";
const TextView::SelectionChains kChainAt8 = {{{8, 10}, {7, 11}, {3, 15}, {0, 18}}};

TEST_F(CaretMovesTest, GrowsWaitingForAnAnswerAreReplayed) {
    view.expand_selection_semantic();  // no document: nothing
    EXPECT_TRUE(requests.empty());
    bind(kNested, false);
    set_carets({Caret::at(8)});
    view.expand_selection_semantic();
    view.expand_selection_semantic();
    ASSERT_EQ(requests.size(), 1u) << "one request for a burst of grows";
    EXPECT_EQ(requests[0].points, std::vector<size_t>{8});
    EXPECT_EQ(requests[0].depth, 64u);
    EXPECT_EQ(probe.input().chains().pending_steps(), 2);
    EXPECT_EQ(view.carets().primary().head, 8u) << "nothing moves before the answer";

    answer(kChainAt8);
    EXPECT_EQ(primary_span(), std::make_pair(uint64_t{7}, uint64_t{11}));
    EXPECT_EQ(probe.input().chains().pending_steps(), 0);
    EXPECT_EQ(probe.input().chains().answered_serial(), probe.input().chains().request_serial());

    // With chains loaded, grow and shrink walk them without asking.
    view.expand_selection_semantic();
    EXPECT_EQ(primary_span(), std::make_pair(uint64_t{3}, uint64_t{15}));
    view.shrink_selection_semantic();
    view.shrink_selection_semantic();
    EXPECT_EQ(primary_span(), std::make_pair(uint64_t{8}, uint64_t{10}));
    view.shrink_selection_semantic();
    EXPECT_EQ(view.carets().primary(), Caret::at(8)) << "back to the seed";
    EXPECT_TRUE(probe.apply_semantic_steps(4));
    EXPECT_EQ(primary_span(), std::make_pair(uint64_t{0}, uint64_t{18}));

    // The outermost range is selected: nothing changes, nothing is asked.
    view.expand_selection_semantic();
    EXPECT_EQ(primary_span(), std::make_pair(uint64_t{0}, uint64_t{18}));
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(probe.carets().chains.size(), 1u);
    EXPECT_FALSE(probe.apply_semantic_steps(0));
}

TEST_F(CaretMovesTest, AShrinkWithdrawsAWaitingGrow) {
    bind(kNested, false);
    set_carets({Caret::at(8)});
    view.expand_selection_semantic();
    view.shrink_selection_semantic();
    view.shrink_selection_semantic();  // never below zero
    EXPECT_EQ(probe.input().chains().pending_steps(), 0);
    answer(kChainAt8);
    EXPECT_EQ(view.carets().primary(), Caret::at(8)) << "nothing replayed";
    ASSERT_EQ(probe.carets().chains.size(), 1u) << "the chains are installed";
    view.expand_selection_semantic();
    EXPECT_EQ(primary_span(), std::make_pair(uint64_t{8}, uint64_t{10}));
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(CaretMovesTest, ACaretMoveDropsTheAnswerOnItsWay) {
    bind(kNested, false);
    set_carets({Caret::at(8)});
    view.expand_selection_semantic();
    view.expand_selection_semantic();
    view.reset_carets_to(9);
    view.after_user_action(true);
    EXPECT_TRUE(probe.input().chains().stale());
    answer(kChainAt8);
    EXPECT_EQ(view.carets().primary(), Caret::at(9));
    EXPECT_TRUE(probe.carets().chains.empty());
    EXPECT_EQ(probe.input().chains().pending_steps(), 0) << "the waiting steps went with it";
    EXPECT_FALSE(probe.input().chains().stale());

    // The next grow asks again.
    view.expand_selection_semantic();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].points, std::vector<size_t>{9});
}

TEST_F(CaretMovesTest, AGrowAfterACaretMoveAsksAgainForTheNewCarets) {
    bind(kNested, false);
    set_carets({Caret::at(8)});
    view.expand_selection_semantic();
    view.reset_carets_to(9);
    view.after_user_action(true);
    view.expand_selection_semantic();  // the answer on its way no longer fits
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].points, std::vector<size_t>{9});
    EXPECT_EQ(probe.input().chains().pending_steps(), 1);

    // The old answer is ignored: its serial is not the last one sent.
    view.apply_selection_chains(requests[0].serial, kChainAt8, requests[0].points);
    EXPECT_EQ(probe.input().chains().pending_steps(), 1);
    EXPECT_EQ(view.carets().primary(), Caret::at(9));
    EXPECT_NE(probe.input().chains().answered_serial(), probe.input().chains().request_serial());

    answer({{{8, 10}, {7, 11}}});
    EXPECT_EQ(primary_span(), std::make_pair(uint64_t{8}, uint64_t{10}));
}

TEST_F(CaretMovesTest, AnswersThatDoNotFitTheCaretsInstallNothing) {
    bind(kNested, false);
    struct Case {
        const char* what;
        TextView::SelectionChains chains;
        std::vector<size_t> points;
    };
    const std::vector<Case> cases = {
        {"no chains", {}, {}},
        {"other points", {{{2, 3}}, {{8, 10}}}, {2, 8}},
        {"fewer points", {{{2, 3}}}, {2}},
        {"fewer chains", {{{2, 3}}}, {1, 8}},
    };
    for (const Case& c : cases) {
        set_carets({Caret::at(1), Caret::at(8)});
        view.expand_selection_semantic();
        view.apply_selection_chains(requests.back().serial, c.chains, c.points);
        EXPECT_TRUE(probe.carets().chains.empty()) << c.what;
        EXPECT_EQ(view.carets().items, (std::vector<Caret>{Caret::at(1), Caret::at(8)})) << c.what;
        EXPECT_EQ(probe.input().chains().pending_steps(), 0) << c.what;
        EXPECT_EQ(probe.input().chains().answered_serial(), probe.input().chains().request_serial()) << c.what;
    }
    // An unknown serial neither closes the request nor drops its steps.
    set_carets({Caret::at(1), Caret::at(8)});
    view.expand_selection_semantic();
    view.apply_selection_chains(requests.back().serial + 1, {{{0, 2}}, {{8, 10}}}, {1, 8});
    EXPECT_EQ(probe.input().chains().pending_steps(), 1);
    // Every caret steps along its own chain.
    answer({{{0, 2}, {0, 18}}, {{8, 10}, {7, 11}}});
    EXPECT_EQ(view.carets().items, (std::vector<Caret>{Caret::spanning(0, 2), Caret::spanning(8, 10)}));
}

TEST_F(CaretMovesTest, RebindingClosesTheRequest) {
    bind(kNested, false);
    set_carets({Caret::at(8)});
    view.expand_selection_semantic();
    const ChainRequest before = requests.back();
    bind(kNested, false);
    EXPECT_EQ(probe.input().chains().pending_steps(), 0);
    EXPECT_EQ(probe.input().chains().answered_serial(), probe.input().chains().request_serial());
    set_carets({Caret::at(8)});
    view.apply_selection_chains(before.serial, kChainAt8, before.points);
    EXPECT_TRUE(probe.carets().chains.empty()) << "the answer came for the previous document";
    view.apply_selection_chains(before.serial, kChainAt8, before.points);
    EXPECT_TRUE(probe.carets().chains.empty());
    view.expand_selection_semantic();
    EXPECT_EQ(requests.size(), 2u);
}

}  // namespace
}  // namespace zun_app
