#include "app/text_view/view/text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QInputDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_view/background/background_scheduler.h"
#include "app/text_view/measure/tab_expansion.h"
#include "editor/document/document.h"
#include "temp_settings_profile.h"
#include "text_view_test_support.h"
#include "app/text_view/view/text_view_probe.h"

namespace zun_app {
namespace {

using editor::Document;

using zun_test::numbered_lines;
using zun_test::wait_until;

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() {
        view.set_font_override(zun_test::view_test_font());
        view.resize(640, 480);
    }

    void bind(std::string text) {
        doc.replace_all(std::move(text));
        view.setDocument(&doc);
    }
    uint32_t primary_line() const { return doc.table.line_at(view.carets().primary().head); }
    // Makes the viewport exactly `rows` rows high.
    void show_rows(int rows) {
        view.show();
        for (int attempt = 0; attempt < 3 && view.viewport()->height() != rows * view.row_height(); ++attempt) {
            const int frame = view.height() - view.viewport()->height();
            view.resize(640, frame + rows * view.row_height());
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view.visible_line_count(), rows);
    }

    zun_test::TempSettingsProfile profile;
    Document doc;
    TextView view;
    TextViewProbe probe{view};
};

TEST_F(NavigationTest, JumpToLineClampsTheNumberAndLeavesOneCaret) {
    view.jump_to_line_number(3);  // no document: nothing
    bind("one\ntwo\nthree");
    struct Case {
        int n;
        uint32_t line;
    };
    for (const Case c : {Case{0, 0}, Case{-5, 0}, Case{INT_MIN, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{10, 2},
                         Case{INT_MAX, 2}}) {
        view.set_carets({Caret::spanning(1, 2), Caret::at(9)});
        view.jump_to_line_number(c.n);
        ASSERT_EQ(view.carets().items.size(), 1u) << c.n;
        EXPECT_FALSE(view.carets().primary().has_selection()) << c.n;
        EXPECT_EQ(view.carets().primary().head, doc.table.offset_of_line(c.line)) << c.n;
    }

    bind("");
    view.jump_to_line_number(5);
    EXPECT_EQ(view.carets().primary(), Caret::at(0));
}

TEST_F(NavigationTest, JumpScrollsTheTargetIntoView) {
    bind(numbered_lines(300));
    view.show();
    view.jump_to_line_number(250);
    const int top = view.verticalScrollBar()->value();
    EXPECT_LE(top, 249);
    EXPECT_GT(top + view.visible_line_count(), 249);
}

TEST(JumpDialog, TheMaximumFitsTheDialogsInt) {
    EXPECT_EQ(TextView::jump_dialog_maximum(0), 1);
    EXPECT_EQ(TextView::jump_dialog_maximum(1), 1);
    EXPECT_EQ(TextView::jump_dialog_maximum(250), 250);
    EXPECT_EQ(TextView::jump_dialog_maximum(uint32_t{INT_MAX}), INT_MAX);
    EXPECT_EQ(TextView::jump_dialog_maximum(uint32_t{INT_MAX} + 1), INT_MAX);
    EXPECT_EQ(TextView::jump_dialog_maximum(UINT32_MAX), INT_MAX);
}

TEST_F(NavigationTest, TheDialogAsksWithinTheLinesAndJumpsOnAccept) {
    bind(numbered_lines(40));
    // Answers the dialog once it is up: `answer` decides accept or cancel.
    const auto answer_with = [&](std::function<void(QInputDialog*)> answer) {
        QTimer::singleShot(0, [answer] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QInputDialog*>(widget); dialog && dialog->isVisible()) {
                    answer(dialog);
                    return;
                }
            }
            ADD_FAILURE() << "no dialog shown";
        });
    };

    answer_with([](QInputDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Go To Line"));
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Line:"));
        EXPECT_EQ(dialog->intMinimum(), 1);
        EXPECT_EQ(dialog->intMaximum(), 40);
        EXPECT_EQ(dialog->intValue(), 1);
        dialog->setIntValue(17);
        dialog->accept();
    });
    view.prompt_jump_to_line();
    EXPECT_EQ(primary_line(), 16u);

    answer_with([](QInputDialog* dialog) {
        dialog->setIntValue(30);
        dialog->reject();
    });
    view.prompt_jump_to_line();
    EXPECT_EQ(primary_line(), 16u);
}

TEST_F(NavigationTest, RevealsAreArmedOnlyWhileRowsAreStillBeingCounted) {
    bind(numbered_lines(100));
    // Without wrap every row is known.
    view.jump_to_line_number(50);
    EXPECT_FALSE(probe.feed().jump_reveal_pending());
    EXPECT_EQ(probe.feed().jump_reveal_line(), 49u);
    EXPECT_FALSE(probe.arm_end_reveal());

    view.set_word_wrap(true);  // no scheduler: the sweep never gets past line 0
    ASSERT_EQ(probe.feed().sweep_counted(), 0u);
    view.jump_to_line_number(50);
    EXPECT_TRUE(probe.feed().jump_reveal_pending());
    EXPECT_EQ(probe.feed().jump_reveal_line(), 49u);
    EXPECT_TRUE(probe.arm_end_reveal());
    EXPECT_TRUE(probe.feed().end_reveal_pending());

    probe.feed().sweep_reached(49);  // the target itself is not yet counted
    view.jump_to_line_number(50);
    EXPECT_TRUE(probe.feed().jump_reveal_pending());
    probe.feed().sweep_reached(50);
    view.jump_to_line_number(50);
    EXPECT_FALSE(probe.feed().jump_reveal_pending());
    EXPECT_TRUE(probe.arm_end_reveal());
    probe.feed().sweep_reached(100);
    EXPECT_FALSE(probe.arm_end_reveal());
    EXPECT_FALSE(probe.feed().end_reveal_pending());
}

TEST_F(NavigationTest, AJumpWhileIndexingRestartsTheIndexAtTheTargetsBlock) {
    doc.table.seed_progressive(numbered_lines(30000, 9), 64 << 10);
    view.setDocument(&doc);  // no scheduler yet: no job runs
    BackgroundScheduler scheduler(1);
    view.set_scheduler(&scheduler);
    QSignalSpy blocks(&probe.index_worker(), &LineIndexWorker::block_ready);
    QSignalSpy finalized(&view, &TextView::index_finalized);
    ASSERT_TRUE(doc.table.is_progressive());
    const uint64_t expected = doc.table.offset_of_line(24999) / doc.table.index_block_size();
    ASSERT_GT(expected, 0u);
    view.jump_to_line_number(25000);
    ASSERT_TRUE(wait_until([&] { return finalized.count() == 1; }));
    ASSERT_GE(blocks.count(), 1);
    EXPECT_EQ(qvariant_cast<LineIndexWorker::Result>(blocks.at(0).at(0)).block, expected);
    scheduler.drain_all();
    view.set_scheduler(nullptr);
}

TEST_F(NavigationTest, BookmarksToggleAndWrapAround) {
    bind(numbered_lines(12));
    const auto put_caret_on = [&](uint32_t line) { view.set_carets({Caret::at(doc.table.offset_of_line(line) + 2)}); };
    for (const uint32_t line : {9u, 2u, 5u}) {
        put_caret_on(line);
        view.toggle_bookmark_on_primary_line();
    }
    EXPECT_EQ(probe.decorations().bookmarks(), (std::vector<uint32_t>{2, 5, 9}));
    put_caret_on(7);
    view.toggle_bookmark_on_primary_line();
    view.toggle_bookmark_on_primary_line();
    EXPECT_EQ(probe.decorations().bookmarks(), (std::vector<uint32_t>{2, 5, 9}));

    struct Case {
        uint32_t from;
        int direction;
        uint32_t to;
    };
    for (const Case c : {Case{5, 1, 9}, Case{5, 0, 2}, Case{5, -3, 2}, Case{5, 7, 9}, Case{9, 1, 2}, Case{1, 0, 9},
                         Case{0, 1, 2}, Case{11, 1, 2}, Case{2, 0, 9}, Case{6, 0, 5}}) {
        put_caret_on(c.from);
        probe.carets().items.push_back(Caret::spanning(doc.table.offset_of_line(11), doc.table.size()));
        view.jump_to_bookmark(c.direction);
        ASSERT_EQ(view.carets().items.size(), 1u);
        EXPECT_EQ(view.carets().primary(), Caret::at(doc.table.offset_of_line(c.to)))
            << c.from << " " << c.direction;
    }

    // Plain line numbers: a line inserted above does not move them.
    ASSERT_TRUE(doc.insert(0, "new\n", 1));
    EXPECT_EQ(probe.decorations().bookmarks(), (std::vector<uint32_t>{2, 5, 9}));

    bind("a\nb");
    EXPECT_TRUE(probe.decorations().bookmarks().empty());
    view.jump_to_bookmark(1);  // none: the caret stays
    EXPECT_EQ(view.carets().primary(), Caret::at(0));
}

TEST_F(NavigationTest, TheLongestVisibleRunSkipsFoldedLinesAndPrefersTheLaterRun) {
    EXPECT_EQ(view.visible_anchor(), (VisibleRun{0, 0}));  // no document

    // `lines` lines with the lines after `header` up to `last` indented
    // under it and folded away; shows `rows` rows.
    const auto bind_folded = [&](uint32_t header, uint32_t last, int lines, int rows) {
        std::string text;
        for (int i = 0; i < lines; ++i) {
            if (i > 0) text += '\n';
            const bool body = i > static_cast<int>(header) && i <= static_cast<int>(last);
            text += (body ? "    body " : "line ") + std::to_string(i);
        }
        bind(text);
        probe.folds().collapse({header, last});
        probe.push_fold_view_to_layout();
        probe.recompute_scrollbars();
        ASSERT_EQ(probe.layout()->total_rows(), static_cast<uint32_t>(lines) - (last - header));
        show_rows(rows);
    };
    bind_folded(9, 20, 25, 14);  // lines 0 to 9, then 21 to 24
    EXPECT_EQ(view.visible_anchor(), (VisibleRun{0, 10}));

    // Two runs of 5 rows: lines 0 to 4 and 16 to 20.
    bind_folded(4, 15, 21, 10);
    EXPECT_EQ(view.visible_anchor(), (VisibleRun{16, 5}));
    // The editor tab may ask through the meta-object system.
    VisibleRun invoked;
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "visible_anchor", Q_RETURN_ARG(zun_app::VisibleRun, invoked)));
    EXPECT_EQ(invoked, (VisibleRun{16, 5}));

    // Fewer rows below the top than fit: the run ends with the document.
    bind(numbered_lines(30));
    show_rows(8);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(view.visible_anchor(), (VisibleRun{22, 8}));
    show_rows(1);
    view.verticalScrollBar()->setValue(3);
    EXPECT_EQ(view.visible_anchor(), (VisibleRun{3, 1}));
}

TEST_F(NavigationTest, AWrappedLineCountsEveryRowInTheVisibleRun) {
    BackgroundScheduler scheduler(2);
    view.set_scheduler(&scheduler);
    view.set_word_wrap(true);
    std::string text = "short\n";
    for (int i = 0; i < 60; ++i) text += "word word ";
    text += "\nshort\nshort\nshort";
    bind(text);
    show_rows(12);
    ASSERT_TRUE(wait_until([&] { return probe.feed().sweep_counted() >= doc.table.line_count(); }));
    const int long_rows = probe.layout()->first_visual_row_of(2) - probe.layout()->first_visual_row_of(1);
    ASSERT_GE(long_rows, 3);
    const uint32_t total = probe.layout()->total_rows();
    ASSERT_EQ(total, 4u + static_cast<uint32_t>(long_rows));
    EXPECT_EQ(view.visible_anchor(), (VisibleRun{0, std::min(total, 12u)}));
    scheduler.drain_all();
    view.set_scheduler(nullptr);
}

TEST_F(NavigationTest, CopyJoinsEverySelectionAndLeavesTheClipboardAloneWithoutOne) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    view.copy_selection_to_clipboard();  // no document
    bind("ab xx cd é");
    view.set_carets({Caret::at(4)});
    view.copy_selection_to_clipboard();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    view.set_carets({Caret::spanning(2, 0), Caret::at(4), Caret::spanning(6, 8), Caret::spanning(9, 11)});
    view.copy_selection_to_clipboard();
    EXPECT_EQ(clipboard->text(), QString::fromUtf8("ab\ncd\né"));
}

TEST_F(NavigationTest, ColumnHelpersPickTheNearestBoundaryAndTheLeftOneOnATie) {
    const QFontMetrics metrics(view.font());
    const QString line = QStringLiteral("abcdef");
    const int w = metrics.horizontalAdvance(QStringLiteral("a"));
    ASSERT_GT(w, 1);
    EXPECT_EQ(view.pixel_x_at_col(line, -2), 0);
    EXPECT_EQ(view.pixel_x_at_col(line, 0), 0);
    EXPECT_EQ(view.pixel_x_at_col(line, 2), metrics.horizontalAdvance(QStringLiteral("ab")));
    EXPECT_EQ(view.pixel_x_at_col(line, 99), metrics.horizontalAdvance(line));

    struct Case {
        int x;
        int col;
    };
    for (const Case c : {Case{-4, 0}, Case{0, 0}, Case{w / 2, 0}, Case{w / 2 + 1, 1}, Case{w, 1}, Case{w + w / 2, 1},
                         Case{w + w / 2 + 1, 2}, Case{metrics.horizontalAdvance(line) - 1, 6},
                         Case{metrics.horizontalAdvance(line), 6}, Case{100000, 6}}) {
        EXPECT_EQ(view.col_at_pixel_x(line, c.x), c.col) << c.x;
    }
    EXPECT_EQ(view.col_at_pixel_x(QString(), 50), 0);
}

TEST(TabExpansion, TabsReachTheNextStop) {
    struct Case {
        const char* in;
        int tab;
        const char* out;
    };
    for (const Case c : {Case{"a\tb", 4, "a   b"}, Case{"\t", 4, "    "}, Case{"abcd\te", 4, "abcd    e"},
                         Case{"\t\tx", 2, "    x"}, Case{"ab\tc", 0, "ab c"}, Case{"ab\tc", -3, "ab c"},
                         Case{"no tabs", 8, "no tabs"}, Case{"", 4, ""}}) {
        EXPECT_EQ(expand_tabs(QString::fromUtf8(c.in), c.tab), QString::fromUtf8(c.out)) << c.in << " " << c.tab;
    }
    // Columns are UTF-16 units of the decoded line.
    EXPECT_EQ(TextView::expand_line("\xC3\xA9\tx", 4), QString::fromUtf8("\xC3\xA9   x"));
}

}  // namespace
}  // namespace zun_app
