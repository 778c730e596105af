// The editor tab's change gutter, peek, revert, stage and change navigation
// against a real git repository through the test provider that runs git.
#include "app/editor_tab/editor/tab_vcs.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/peek/diff_peek_popover.h"
#include "app/text_view/editing/edit_controller.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/git_provider.h"
#include "tests/support/git_sandbox.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"

namespace zun_app {
namespace {

constexpr int kWaitMs = 60000;

std::string text_of(const EditorWidget& tab) {
    const editor::PieceTable& table = tab.document()->table;
    return table.substr(0, table.size());
}

// The markers git's own zero-context diff of the file against HEAD gives.
std::vector<DiffMarker> git_markers(const GitSandbox& repo, const std::string& name) {
    const std::string diff = repo.run("diff -U0 --no-color HEAD -- '" + name + "'");
    std::vector<DiffMarker> markers;
    for (size_t at = diff.find("\n@@ -"); at != std::string::npos; at = diff.find("\n@@ -", at + 1)) {
        long a = 0, b = 1, c = 0, d = 1;
        const char* p = diff.c_str() + at + 5;
        char* end = nullptr;
        a = std::strtol(p, &end, 10);
        if (*end == ',') b = std::strtol(end + 1, &end, 10);
        c = std::strtol(end + 2, &end, 10);
        if (*end == ',') d = std::strtol(end + 1, &end, 10);
        (void)a;
        if (b == 0) {
            markers.push_back({DiffMarker::kAdded, static_cast<uint32_t>(c - 1), static_cast<uint32_t>(d)});
        } else if (d == 0) {
            markers.push_back({DiffMarker::kDeleted, static_cast<uint32_t>(c), 0});
        } else {
            markers.push_back({DiffMarker::kModified, static_cast<uint32_t>(c - 1), static_cast<uint32_t>(d)});
        }
    }
    return markers;
}

std::string numbered(int lines, const std::string& word) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += word + " " + std::to_string(i) + "\n";
    return text;
}

class TabVcsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
        provider_ = std::make_unique<GitProvider>(plugins_, ZUN_FIXTURE_GIT_VCS_PLUGIN);
        ASSERT_NE(provider_->info(), nullptr);
        repo_.run("config user.name 'Zun Tester'");
        repo_.run("config user.email tester@example.invalid");
    }

    void commit(const std::string& name, const std::string& bytes) {
        repo_.file(name, bytes);
        repo_.run("add -A");
        repo_.run("commit -q -m base");
    }

    std::unique_ptr<EditorWidget> open(const std::string& name,
                                       std::optional<editor::encoding::TextEncoding> encoding = std::nullopt) {
        auto tab = std::make_unique<EditorWidget>(plugins_, nullptr);
        tab->resize(800, 600);
        EXPECT_EQ(tab->load_file(repo_.root() / name, encoding), EditorWidget::kLoaded);
        return tab;
    }

    bool wait_markers(const EditorWidget& tab, const std::vector<DiffMarker>& expected) {
        return QTest::qWaitFor([&] { return !tab.vcs().diff_running() && tab.vcs().markers() == expected; }, kWaitMs);
    }

    // The first marker's row, as the view reports a hover over it.
    static QRect marker_rect(int row) { return QRect(0, row * 18, 40, 18); }

    zun_test::TempSettingsProfile profile_;
    editor::PluginManager plugins_;
    std::unique_ptr<GitProvider> provider_;
    GitSandbox repo_;
};

TEST(FindHunkIndexCoveringLine, Table) {
    const std::vector<HunkLineRange> ranges = {
        {3, 2, 3, 2},   // lines 2-3 changed
        {10, 2, 9, 0},  // deletion before line 9 (0-based)
        {20, 0, 20, 3}, // lines 19-21 added
        {0, 1, 0, 0},   // deletion at the very top
    };
    const struct {
        int line;
        int index;
    } cases[] = {{1, -1}, {2, 0}, {3, 0}, {4, -1}, {9, 1}, {8, -1}, {10, -1}, {19, 2}, {21, 2}, {22, -1}, {0, 3}};
    for (const auto& c : cases) EXPECT_EQ(find_hunk_index_covering_line(ranges, c.line), c.index) << c.line;
    EXPECT_EQ(find_hunk_index_covering_line({}, 0), -1);
    EXPECT_EQ(find_hunk_index_covering_line({{1, 0, 0, 0}}, 0), -1) << "an empty range covers nothing";
}

// After each kind of edit and a save, the gutter shows what git says.
TEST_F(TabVcsTest, MarkersEqualGitsHunksAfterASave) {
    std::string long_line;
    while (long_line.size() < 120000) long_line += "漢字かな🙂";
    const struct {
        const char* name;
        std::string base;
        std::function<void(editor::Document&)> edit;
    } cases[] = {
        {"modify.txt", numbered(30, "строка"),
         [](editor::Document& d) {
             const uint64_t at = d.table.offset_of_line(5);
             d.erase(at, d.table.next_line_start(5) - at, 0);
             d.insert(at, "изменено 🙂\n", 0);
         }},
        {"add.txt", numbered(30, "emoji 🚀"), [](editor::Document& d) { d.insert(d.table.offset_of_line(2), "new\nnew\n", 0); }},
        {"delete.txt", numbered(30, "שלום"),
         [](editor::Document& d) {
             const uint64_t at = d.table.offset_of_line(5);
             d.erase(at, d.table.next_line_start(7) - at, 0);
         }},
        {"top.txt", numbered(30, "top"), [](editor::Document& d) { d.erase(0, d.table.next_line_start(0), 0); }},
        {"long.txt", numbered(10, "漢字"), [&](editor::Document& d) { d.insert(d.table.size(), long_line + "\n", 0); }},
        {"crlf.txt", "один\r\nдва\r\nтри\r\nчетыре\r\n",
         [](editor::Document& d) {
             const uint64_t at = d.table.offset_of_line(1);
             d.insert(at, "вставка\n", 0);
         }},
    };
    for (const auto& c : cases) {
        commit(c.name, c.base);
        auto tab = open(c.name);
        c.edit(*tab->document());
        ASSERT_TRUE(tab->save()) << c.name;
        const std::vector<DiffMarker> expected = git_markers(repo_, c.name);
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_TRUE(wait_markers(*tab, expected)) << c.name;
        EXPECT_FALSE(tab->branch().isEmpty()) << c.name;
    }
}

TEST_F(TabVcsTest, NoProviderNoDiffAndTheBranchIsClearedOnce) {
    commit("a.txt", numbered(5, "a"));
    auto tab = open("a.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->branch().isEmpty(); }, kWaitMs));
    QSignalSpy branches(tab.get(), &EditorWidget::branchChanged);
    plugins_.set_enabled("org.zun.test.git_vcs", false);
    const size_t diffs = provider_->calls("vcs_line_hunks").size();
    for (int i = 0; i < 3; ++i) {
        tab->document()->insert(0, "x", 0);
        tab->recompute_vcs();
    }
    EXPECT_EQ(provider_->calls("vcs_line_hunks").size(), diffs);
    ASSERT_EQ(branches.count(), 1);
    EXPECT_EQ(branches.at(0).at(0).toString(), QString());
    EXPECT_TRUE(tab->vcs().markers().empty());
    plugins_.set_enabled("org.zun.test.git_vcs", true);
}

// A deletion peeks at the removed lines and a revert restores them in one
// undo step; a pure addition peeks at nothing removed and revert erases it.
TEST_F(TabVcsTest, PeekAndRevertDeletionsAndAdditions) {
    const std::string base = numbered(20, "ряд 🙂");
    commit("peek.txt", base);
    auto tab = open("peek.txt");
    editor::Document& doc = *tab->document();
    const uint64_t at = doc.table.offset_of_line(10);
    doc.erase(at, doc.table.next_line_start(11) - at, 0);
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kDeleted, 10, 0}}));
    tab->show_peek(10, marker_rect(10), true);
    ASSERT_TRUE(tab->vcs().open_hunk().has_value());
    DiffPeekPopover* card = tab->vcs().popover();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->model().removed, QStringList({"ряд 🙂 10", "ряд 🙂 11"}));
    EXPECT_TRUE(card->model().added.isEmpty());
    tab->revert_open_hunk();
    EXPECT_EQ(text_of(*tab), base);
    EXPECT_FALSE(tab->vcs().open_hunk().has_value());
    tab->undo();
    EXPECT_EQ(doc.table.line_count(), 19u) << "one undo takes the revert back";
    tab->redo();

    doc.insert(doc.table.offset_of_line(3), "добавлено\nещё\n", 0);
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kAdded, 3, 2}}));
    tab->show_peek(4, marker_rect(4), false);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->model().removed.isEmpty());
    EXPECT_EQ(card->model().added, QStringList({"добавлено", "ещё"}));
    EXPECT_EQ(DiffPeekPopover::rows_for(card->model()).back().text, "added 2 lines · Revert removes them");
    tab->revert_open_hunk();
    EXPECT_EQ(text_of(*tab), base);
}

// Text in a single-byte encoding goes to git in that encoding and its base
// lines come back decoded; UTF-16 text gets no gutter at all.
TEST_F(TabVcsTest, EncodingsOfTheBaseText) {
    std::string cp1251;
    for (unsigned char c : {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}) cp1251.push_back(static_cast<char>(c));  // Привет
    commit("cp.txt", cp1251 + "\nline\n" + cp1251 + "\n");
    auto tab = open("cp.txt", editor::encoding::TextEncoding::Windows1251);
    editor::Document& doc = *tab->document();
    ASSERT_EQ(text_of(*tab), "Привет\nline\nПривет\n");
    const uint64_t at = doc.table.offset_of_line(0);
    doc.erase(at, doc.table.next_line_start(0), 0);
    doc.insert(0, "Пока\n", 0);
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kModified, 0, 1}}));
    tab->show_peek(0, marker_rect(0), true);
    ASSERT_NE(tab->vcs().popover(), nullptr);
    EXPECT_EQ(tab->vcs().popover()->model().removed, QStringList({"Привет"}));
    tab->revert_open_hunk();
    EXPECT_EQ(text_of(*tab), "Привет\nline\nПривет\n");

    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("a\0\n\0", 4);
    commit("wide.txt", utf16);
    auto wide = open("wide.txt");
    ASSERT_EQ(wide->current_encoding(), editor::encoding::TextEncoding::Utf16Le);
    const size_t diffs = provider_->calls("vcs_line_hunks").size();
    wide->document()->insert(0, "b", 0);
    wide->recompute_vcs();
    EXPECT_FALSE(wide->vcs().diff_running());
    EXPECT_EQ(provider_->calls("vcs_line_hunks").size(), diffs);
    wide->show_peek(0, marker_rect(0), true);
    EXPECT_EQ(wide->vcs().popover(), nullptr);
}

TEST_F(TabVcsTest, ALabelFillingAllItsBytesIsReadSafely) {
    ::setenv("ZUN_VCS_FIXTURE_LABEL", "0123456789abcdefOVERFLOW", 1);
    commit("label.txt", "a\nb\n");
    auto tab = open("label.txt");
    tab->document()->insert(0, "z", 0);
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kModified, 0, 1}}));
    tab->show_peek(0, marker_rect(0), true);
    ::unsetenv("ZUN_VCS_FIXTURE_LABEL");
    ASSERT_NE(tab->vcs().popover(), nullptr);
    EXPECT_EQ(tab->vcs().popover()->model().title, "0123456789abcdef");
}

// Near the bottom of the screen the card opens above the marker; near the
// right edge it is pulled in to 4 pixels inside.
TEST_F(TabVcsTest, ThePeekStaysOnTheScreen) {
    commit("place.txt", numbered(10, "p"));
    auto tab = open("place.txt");
    tab->document()->insert(0, "z", 0);
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kModified, 0, 1}}));
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    tab->resize(300, 200);
    tab->move(avail.right() - 299, avail.bottom() - 199);
    tab->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    const QRect marker = marker_rect(8);
    tab->show_peek(0, marker, true);
    DiffPeekPopover* card = tab->vcs().popover();
    ASSERT_NE(card, nullptr);
    const QPoint below = tab->view()->viewport()->mapToGlobal(QPoint(marker.left() + 60, marker.bottom() + 4));
    EXPECT_LT(card->geometry().top(), below.y()) << "above the marker";
    EXPECT_EQ(card->geometry().bottom(),
              tab->view()->viewport()->mapToGlobal(QPoint(0, marker.top() - 4)).y() - 1);
    EXPECT_EQ(card->geometry().right(), avail.right() - 4);

    tab->hide();
    EXPECT_FALSE(card->isVisible()) << "hiding the tab closes even a pinned peek";
    EXPECT_FALSE(tab->vcs().open_hunk().has_value());
}

TEST_F(TabVcsTest, HoverShowsAnUnpinnedPeekThatLeavingHides) {
    commit("hover.txt", numbered(10, "h"));
    auto tab = open("hover.txt");
    tab->document()->insert(0, "z", 0);
    tab->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kModified, 0, 1}}));
    emit tab->view()->gutterDiffHovered(0, marker_rect(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->vcs().popover() && tab->vcs().popover()->isVisible(); }, kWaitMs));
    EXPECT_FALSE(tab->vcs().popover()->model().pinned);
    emit tab->view()->gutterDiffHoverLeft();
    EXPECT_FALSE(tab->vcs().popover()->isVisible());

    emit tab->view()->gutterDiffClicked(0, marker_rect(0));
    ASSERT_TRUE(tab->vcs().popover()->isVisible());
    EXPECT_TRUE(tab->vcs().popover()->model().pinned);
    emit tab->view()->gutterDiffHovered(0, marker_rect(0));
    EXPECT_EQ(tab->vcs().hovered_line(), -1) << "a pinned card ignores hovers";
    emit tab->view()->gutterDiffHoverLeft();
    EXPECT_TRUE(tab->vcs().popover()->isVisible()) << "a pinned card stays";
}

TEST_F(TabVcsTest, StagingAHunkNeedsASavedBuffer) {
    commit("stage.txt", numbered(30, "этап"));
    auto tab = open("stage.txt");
    editor::Document& doc = *tab->document();
    doc.insert(doc.table.offset_of_line(3), "один\n", 0);
    doc.insert(doc.table.offset_of_line(20), "два\n", 0);
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kAdded, 3, 1}, {DiffMarker::kAdded, 20, 1}}));
    QSignalSpy messages(tab.get(), &EditorWidget::statusMessage);
    QSignalSpy changed(tab.get(), &EditorWidget::sourceControlChanged);

    tab->show_peek(20, marker_rect(20), true);
    tab->stage_open_hunk();
    EXPECT_EQ(messages.count(), 0) << "unsaved: nothing is staged";
    EXPECT_EQ(repo_.run("diff --cached --name-only"), "");

    ASSERT_TRUE(tab->save());
    tab->show_peek(20, marker_rect(20), true);
    tab->stage_open_hunk();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Hunk staged");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(repo_.run("diff --cached --numstat"), "1\t0\tstage.txt\n");
    EXPECT_EQ(repo_.run("diff --numstat"), "1\t0\tstage.txt\n") << "only that hunk";

    tab->show_peek(20, marker_rect(20), true);
    tab->stage_open_hunk();
    EXPECT_EQ(messages.at(1).at(0).toString(), "Changes in this hunk are already staged");
    EXPECT_EQ(text_of(*tab), ScratchDir::read(repo_.root() / "stage.txt")) << "the buffer is never changed";
}

TEST_F(TabVcsTest, ChangeNavigationWrapsAround) {
    commit("nav.txt", numbered(40, "n"));
    auto tab = open("nav.txt");
    editor::Document& doc = *tab->document();
    for (uint32_t line : {30u, 20u, 5u}) doc.insert(doc.table.offset_of_line(line), "+\n", 0);
    ASSERT_TRUE(wait_markers(*tab, {{DiffMarker::kAdded, 5, 1}, {DiffMarker::kAdded, 21, 1}, {DiffMarker::kAdded, 32, 1}}));
    tab->jump_to_line(38);
    const struct {
        bool forward;
        uint32_t target;
        int position;
    } steps[] = {{true, 5, 1}, {true, 21, 2}, {true, 32, 3}, {true, 5, 1}, {false, 32, 3}, {false, 21, 2}};
    for (const auto& step : steps) {
        ChangeNavResult result;
        EXPECT_TRUE(tab->goto_change(step.forward, result));
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.target_line, step.target);
        EXPECT_EQ(result.position, step.position);
        EXPECT_EQ(result.count, 3);
        EXPECT_EQ(tab->cursor_line_col().first, static_cast<int>(step.target) + 1);
    }
    doc.erase(0, doc.table.size(), 0);
    doc.insert(0, numbered(40, "n"), 0);
    ASSERT_TRUE(wait_markers(*tab, {}));
    ChangeNavResult none;
    tab->goto_next_change(none);
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.count, 0);
}

// Gutter diffs of several tabs run on the pool while the GUI thread stages:
// the provider's calls overlap, and git agrees with every result.
TEST_F(TabVcsTest, GutterDiffsOfManyTabsOverlapOtherCalls) {
    ScratchDir logs;
    const std::string spans = logs.path("spans.log").string();
    ::setenv("ZUN_VCS_FIXTURE_SPANS", spans.c_str(), 1);
    std::vector<std::unique_ptr<EditorWidget>> tabs;
    for (int i = 0; i < 5; ++i) commit("t" + std::to_string(i) + ".txt", numbered(2000, "строка"));
    for (int i = 0; i < 5; ++i) repo_.file("other" + std::to_string(i) + ".txt", "x\n");
    for (int i = 0; i < 5; ++i) {
        tabs.push_back(open("t" + std::to_string(i) + ".txt"));
        editor::Document& doc = *tabs.back()->document();
        doc.insert(doc.table.offset_of_line(static_cast<uint32_t>(100 * i + 7)), "правка\n", 0);
    }
    bool overlapped = false;
    for (int round = 0; round < 20 && !overlapped; ++round) {
        for (auto& tab : tabs) tab->recompute_vcs();
        for (int i = 0; i < 5; ++i) provider_->info()->vcs_stage((repo_.root() / ("other" + std::to_string(i) + ".txt")).c_str());
        for (auto& tab : tabs) ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->vcs().diff_running(); }, kWaitMs));
        std::vector<std::tuple<std::string, long long, long long>> calls;
        std::istringstream lines(ScratchDir::read(spans));
        std::string entry;
        long thread = 0;
        long long start = 0, end = 0;
        while (lines >> entry >> thread >> start >> end) calls.emplace_back(entry, start, end);
        for (const auto& [e1, s1, f1] : calls) {
            for (const auto& [e2, s2, f2] : calls) {
                if (e1 == "vcs_line_hunks" && e2 == "vcs_stage" && s1 < f2 && s2 < f1) overlapped = true;
            }
        }
    }
    ::unsetenv("ZUN_VCS_FIXTURE_SPANS");
    EXPECT_TRUE(overlapped) << "a gutter diff ran while the GUI thread staged";
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tabs[i]->save());
        EXPECT_TRUE(wait_markers(*tabs[i], git_markers(repo_, "t" + std::to_string(i) + ".txt"))) << i;
    }
    EXPECT_EQ(repo_.run("diff --cached --name-only"), "other0.txt\nother1.txt\nother2.txt\nother3.txt\nother4.txt\n");
}

}  // namespace
}  // namespace zun_app
