#include "app/projects/vcs/source_control_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/projects/vcs/change_list_model.h"
#include "app/projects/vcs/change_row_delegate.h"
#include "tests/support/change_items.h"

namespace {

using zun_app::ChangeItem;
using zun_app::ChangeListModel;
using zun_app::SourceControlPanel;

ChangeItem item(const QString& rel, uint32_t index, uint32_t worktree) {
    return zun_test::change_item(rel, index, worktree);
}

// Staged new file, staged and changed again, modified, untracked.
QVector<ChangeItem> sample() {
    return {item("新しい 😀.txt", 2, 0), item("src/both.cpp", 1, 1), item("docs/read me.md", 0, 1),
            item("untracked.log", 0, 4)};
}

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.resize(360, 480);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    QModelIndex row(int r) const { return panel.model()->index(r, 0); }
    QRect rect_of(int r) const { return panel.list_view()->visualRect(row(r)); }

    // The texts of the context menu at `point` of the list's viewport, or
    // none when no menu opened.
    QStringList menu_at(const QPoint& point) {
        QStringList texts;
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            opened = true;
            for (QAction* action : menu->actions()) texts.append(action->text());
            menu->close();
        });
        poll.start(5);
        emit panel.list_view()->customContextMenuRequested(point);
        poll.stop();
        if (!opened) return {};
        return texts;
    }

    SourceControlPanel panel;
};

TEST_F(PanelTest, SectionsHoldEachSideOfEveryItem) {
    panel.set_changes(sample());
    struct Row {
        bool header, staged;
        QString name, folder;
        uint32_t status;
        int count;
    };
    const std::vector<Row> expected = {
        {true, true, "", "", 0, 2},
        {false, true, "新しい 😀.txt", "", 2, 0},
        {false, true, "both.cpp", "src", 1, 0},
        {true, false, "", "", 0, 3},
        {false, false, "both.cpp", "src", 1, 0},
        {false, false, "read me.md", "docs", 1, 0},
        {false, false, "untracked.log", "", 4, 0},
    };
    ASSERT_EQ(panel.model()->rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < static_cast<int>(expected.size()); ++r) {
        SCOPED_TRACE(r);
        const QModelIndex index = row(r);
        EXPECT_EQ(index.data(ChangeListModel::IsHeaderRole).toBool(), expected[r].header);
        EXPECT_EQ(index.data(ChangeListModel::StagedRole).toBool(), expected[r].staged);
        EXPECT_EQ(index.data(ChangeListModel::NameRole).toString(), expected[r].name);
        EXPECT_EQ(index.data(ChangeListModel::FolderRole).toString(), expected[r].folder);
        EXPECT_EQ(index.data(ChangeListModel::StatusRole).toUInt(), expected[r].status);
        EXPECT_EQ(index.data(ChangeListModel::CountRole).toInt(), expected[r].count);
        EXPECT_FALSE(index.data(Qt::DisplayRole).isValid()) << "no display text";
        EXPECT_EQ(panel.model()->flags(index).testFlag(Qt::ItemIsSelectable), !expected[r].header);
    }
    EXPECT_EQ(ChangeListModel::IsHeaderRole, 257);
    EXPECT_EQ(ChangeListModel::CountRole, 263);
    EXPECT_FALSE(panel.model()->data(panel.model()->index(99, 0), ChangeListModel::NameRole).isValid());
    EXPECT_EQ(panel.staged_count(), 2);
    EXPECT_EQ(panel.unstaged_count(), 3);
    EXPECT_EQ(panel.change_count(), 5);
    EXPECT_TRUE(panel.empty_state_text().isEmpty());

    panel.set_empty_state("No changes");
    EXPECT_EQ(panel.model()->rowCount(), 0);
    EXPECT_EQ(panel.change_count(), 0);
    EXPECT_EQ(panel.empty_state_text(), "No changes");
    EXPECT_TRUE(panel.list_view()->isHidden());
}

TEST_F(PanelTest, CommitNeedsSomethingStagedAndAMessage) {
    struct Case {
        const char* what;
        QVector<ChangeItem> items;
        QString message;
        bool box_enabled, button_enabled;
    };
    const std::vector<Case> cases = {
        {"nothing staged", {item("a.txt", 0, 1)}, "fix", false, false},
        {"spaces only", sample(), "  \n\t ", true, false},
        {"a message", sample(), "  Исправить 🐛  ", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.set_changes(c.items);
        panel.message_box()->setPlainText(c.message);
        EXPECT_EQ(panel.message_box()->isEnabled(), c.box_enabled);
        EXPECT_EQ(panel.commit_button()->isEnabled(), c.button_enabled);

        QSignalSpy commits(&panel, &SourceControlPanel::commitRequested);
        panel.message_box()->setEnabled(true);  // so that keys reach it even when nothing is staged
        panel.message_box()->setFocus();
        QTest::keyClick(panel.message_box(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(panel.message_box(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        panel.commit_button()->click();
        if (c.button_enabled) {
            ASSERT_EQ(commits.count(), 3) << "Ctrl+Return, Ctrl+Enter and the button";
            EXPECT_EQ(commits.at(0).at(0).toString(), c.message.trimmed());
        } else {
            EXPECT_EQ(commits.count(), 0);
        }
        EXPECT_EQ(panel.message_box()->toPlainText(), c.message) << "the box keeps its text; Ctrl+Return adds no line";
        panel.clear_message();
        EXPECT_TRUE(panel.message_box()->toPlainText().isEmpty());
    }
}

TEST_F(PanelTest, ThePlaceholderNamesTheBranch) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"feature/ветка", "Message (Ctrl+Enter to commit on feature/ветка)"},
        {"", "Message (Ctrl+Enter to commit on main)"},
        {"1a2b3c4", "Message (Ctrl+Enter to commit on 1a2b3c4)"},
    };
    for (const auto& [branch, placeholder] : cases) {
        panel.set_branch(branch);
        EXPECT_EQ(panel.message_box()->placeholderText(), placeholder);
    }
}

TEST_F(PanelTest, ContextMenusFollowTheRowKind) {
    panel.set_changes(sample());
    const std::vector<std::pair<int, QStringList>> cases = {
        {0, {"Unstage All"}},
        {1, {"Unstage Changes", "Open Changes"}},
        {3, {"Stage All", "Discard All Changes"}},
        {5, {"Stage Changes", "Discard Changes", "Open Changes"}},
        {6, {"Stage Changes", "Add to .gitignore", "Open Changes"}},
    };
    for (const auto& [r, texts] : cases) {
        SCOPED_TRACE(r);
        EXPECT_EQ(menu_at(rect_of(r).center()), texts);
    }
    const QRect last = rect_of(panel.model()->rowCount() - 1);
    ASSERT_LT(last.bottom() + 20, panel.list_view()->viewport()->height());
    EXPECT_TRUE(menu_at(QPoint(40, last.bottom() + 20)).isEmpty()) << "empty space below the rows shows no menu";
}

TEST_F(PanelTest, ClicksHitTheActionButtonOrOpenTheDiff) {
    panel.set_changes(sample());
    QSignalSpy diffs(&panel, &SourceControlPanel::openDiff);
    QSignalSpy stages(&panel, &SourceControlPanel::stageFile);
    QSignalSpy unstages(&panel, &SourceControlPanel::unstageFile);
    QSignalSpy stage_all(&panel, &SourceControlPanel::stageAll);
    QSignalSpy unstage_all(&panel, &SourceControlPanel::unstageAll);
    const auto counts = [&] {
        return std::vector<int>{static_cast<int>(diffs.count()), static_cast<int>(stages.count()),
                                static_cast<int>(unstages.count()), static_cast<int>(stage_all.count()),
                                static_cast<int>(unstage_all.count())};
    };
    struct Case {
        int row;
        int from_right;  // x = the row's right edge minus this
        std::vector<int> after;
    };
    // Columns right − 44 … right − 25 are the button.
    const std::vector<Case> cases = {
        {0, 200, {0, 0, 0, 0, 0}},  // a head away from its button: nothing
        {0, 44, {0, 0, 0, 0, 1}},  {3, 25, {0, 0, 0, 1, 1}}, {3, 24, {0, 0, 0, 1, 1}},  {1, 30, {0, 0, 1, 1, 1}},
        {1, 45, {1, 0, 1, 1, 1}},  {5, 35, {1, 1, 1, 1, 1}}, {5, 120, {2, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " at right - " << c.from_right);
        const QRect rect = rect_of(c.row);
        QTest::mouseClick(panel.list_view()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.right() - c.from_right, rect.center().y()));
        EXPECT_EQ(counts(), c.after);
    }
    EXPECT_EQ(diffs.at(0).at(0).toString(), "/repo/新しい 😀.txt");
    EXPECT_EQ(diffs.at(0).at(1).toInt(), 1) << "a staged row opens the staged side";
    EXPECT_EQ(diffs.at(1).at(1).toInt(), 0);
    EXPECT_EQ(unstages.at(0).at(0).toString(), "/repo/新しい 😀.txt");
    EXPECT_EQ(stages.at(0).at(0).toString(), "/repo/docs/read me.md");
    QTest::mouseClick(panel.list_view()->viewport(), Qt::RightButton, {}, rect_of(5).center());
    EXPECT_EQ(counts(), cases.back().after) << "only the left button acts";
}

TEST_F(PanelTest, RowsAreAtLeastTheThemesHeight) {
    panel.set_changes(sample());
    QStyleOptionViewItem option;
    QFont font = panel.font();
    const std::vector<int> sizes = {6, 11, 30};
    for (int size : sizes) {
        font.setPixelSize(size);
        option.font = font;
        const int text = QFontMetrics(font).height() + 8;
        auto* delegate = static_cast<zun_app::ChangeRowDelegate*>(panel.list_view()->itemDelegate());
        EXPECT_EQ(delegate->sizeHint(option, row(0)).height(), std::max(text, 24));
        EXPECT_GE(delegate->sizeHint(option, row(1)).height(), std::max(text, 24));
        EXPECT_EQ(delegate->sizeHint(option, row(1)).width(), 0);
    }
}

}  // namespace
