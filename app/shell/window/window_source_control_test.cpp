// The window's source-control commands and diff tabs against a real git
// repository, through the test provider that runs git: every effect is
// checked with git itself.
#include "app/shell/window/window_source_control.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/format_views/diff/diff_view.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/text_view/editing/edit_controller.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/git_provider.h"
#include "tests/support/git_sandbox.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

constexpr int kWaitMs = 60000;

class WindowSourceControlTest : public testing::Test {
protected:
    void SetUp() override {
        if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
        provider_ = std::make_unique<GitProvider>(plugin_manager(), ZUN_FIXTURE_GIT_VCS_PLUGIN);
        ASSERT_NE(provider_->info(), nullptr);
        repo_ = std::make_unique<GitSandbox>();
        window_ = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        commands().set_question([this](const QString& title, const QString& text) {
            questions_.push_back(title + QStringLiteral(" | ") + text);
            return answer_;
        });
    }
    void TearDown() override {
        window_.reset();
        plugin_manager().unload_all();
        provider_.reset();
    }

    WindowSourceControl& commands() { return window_->source_commands(); }
    SourceControlBinding& binding() { return window_->source_control(); }
    QString status() const { return window_->statusBar()->currentMessage(); }
    QString abs(const std::string& rel) const { return q(repo_->root() / rel); }

    void identity() const {
        repo_->run("config user.name 'Zun Tester'");
        repo_->run("config user.email tester@example.invalid");
    }
    void commit_all(const std::string& message = "base") const {
        repo_->run("add -A");
        repo_->run("commit -q -m '" + message + "'");
    }
    std::string staged_names() const { return repo_->run("diff --cached --name-only"); }

    // Shows the repository in the window's panel and waits until the
    // binding's path lists hold that many unstaged and staged paths.
    void show_repository(int unstaged, int staged = -1) {
        ProjectTreePanel* folders = window_->side_panel().folders_panel();
        if (!folders->roots().contains(q(repo_->root()))) {
            window_->projects().add_root(q(repo_->root()));
            folders->set_active_root(q(repo_->root()));
        }
        binding().refresh_source_control();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !binding().scm_repo_root().isEmpty() && binding().scm_unstaged_paths().size() == unstaged &&
                       (staged < 0 || binding().scm_staged_paths().size() == staged);
            },
            kWaitMs))
            << binding().scm_unstaged_paths().join(',').toStdString();
    }

    EditorWidget* open_editor(const QString& path) {
        window_->open_road().open_file_in_tab(path);
        auto* editor = window_->tab_host().current_editor();
        return editor != nullptr && q(editor->current_path()) == path ? editor : nullptr;
    }

    DiffView* current_diff() const { return qobject_cast<DiffView*>(window_->tab_host().current_page()); }
    QString current_title() const {
        EditorTabWidget* strip = window_->tabs();
        return strip->tabText(strip->currentIndex());
    }

    zun_test::TempSettingsProfile profile_;
    std::unique_ptr<GitProvider> provider_;
    std::unique_ptr<GitSandbox> repo_;
    std::unique_ptr<MainWindow> window_;
    std::vector<QString> questions_;
    bool answer_ = true;
};

// Each command's effect as git sees it afterwards.
TEST_F(WindowSourceControlTest, EachCommandChangesWhatGitReports) {
    identity();
    repo_->file("ядро.txt", "один\n");
    repo_->file("sub/emoji 🙂.md", "a\n");
    // Before the first commit: stage, then unstage drops the path again.
    commands().stage_file(abs("ядро.txt"));
    EXPECT_EQ(staged_names(), "ядро.txt\n");
    commands().unstage_file(abs("ядро.txt"));
    EXPECT_EQ(staged_names(), "");

    commit_all();
    repo_->file("ядро.txt", "два\n");
    show_repository(1);
    const struct {
        const char* what;
        std::function<void()> act;
        std::string staged;
    } cases[] = {
        {"stage", [&] { commands().stage_file(abs("ядро.txt")); }, "ядро.txt\n"},
        {"unstage after a commit", [&] { commands().unstage_file(abs("ядро.txt")); }, ""},
        {"stage again", [&] { commands().stage_file(abs("ядро.txt")); }, "ядро.txt\n"},
    };
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(staged_names(), c.staged) << c.what;
    }

    const auto before = provider_->calls("vcs_commit").size();
    show_repository(0, 1);
    commands().commit_changes(QStringLiteral("  \n\t "));
    EXPECT_EQ(provider_->calls("vcs_commit").size(), before) << "a blank message calls nothing";
    commands().commit_changes(QStringLiteral("Правка: שלום 🙂 & <b>bold</b>\n\nТело"));
    EXPECT_EQ(status(), "Committed");
    std::string logged = repo_->run("log -1 --format=%B");
    while (!logged.empty() && logged.back() == '\n') logged.pop_back();
    EXPECT_EQ(logged, "Правка: שלום 🙂 & <b>bold</b>\n\nТело");
    EXPECT_EQ(staged_names(), "");

    show_repository(0, 0);
    commands().commit_changes(QStringLiteral("nothing"));
    EXPECT_EQ(status(), "Nothing staged to commit");
}

TEST_F(WindowSourceControlTest, ACommitWithoutAnIdentityAsksForOne) {
    repo_->file("a.txt", "a\n");
    commands().stage_file(abs("a.txt"));
    show_repository(0, 1);
    commands().commit_changes(QStringLiteral("first"));
    EXPECT_EQ(status(), "Set git user.name and user.email to commit");
    int rc = 0;
    repo_->run("rev-parse -q --verify HEAD", "", &rc);
    EXPECT_NE(rc, 0) << "nothing was committed";
}

TEST_F(WindowSourceControlTest, DiscardAskGitAndReloadTheTabs) {
    identity();
    for (const char* name : {"a.txt", "b-fails.txt", "c.txt"}) repo_->file(name, "committed\n");
    commit_all();
    for (const char* name : {"a.txt", "b-fails.txt", "c.txt"}) repo_->file(name, "changed\r\n");
    repo_->file("new.txt", "untracked\n");
    EditorWidget* a = open_editor(abs("a.txt"));
    // A diff tab of the file before its own tab: opening and reloading the
    // file pass over it.
    commands().open_diff_tab(abs("c.txt"), 0);
    ASSERT_NE(current_diff(), nullptr);
    EditorWidget* c = open_editor(abs("c.txt"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    show_repository(4);

    // Declined: neither git nor the tabs change.
    answer_ = false;
    const std::string status_before = repo_->run("status --porcelain");
    commands().discard_file(abs("a.txt"));
    commands().discard_all();
    EXPECT_EQ(repo_->run("status --porcelain"), status_before);
    EXPECT_EQ(a->document()->table.substr(0, 100), "changed\n");
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_EQ(questions_[0], "Discard changes | Discard changes to a.txt? This cannot be undone.");
    EXPECT_EQ(questions_[1], "Discard all changes | Discard changes to 3 file(s)? This cannot be undone.");

    // Discard All with one failure: the other two are discarded and their
    // tabs reloaded; the untracked file is never touched.
    answer_ = true;
    ::setenv("ZUN_VCS_FIXTURE_FAIL_DISCARD", "b-fails", 1);
    commands().discard_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == "1 file(s) could not be discarded"; }, kWaitMs));
    ::unsetenv("ZUN_VCS_FIXTURE_FAIL_DISCARD");
    int rc = 0;
    repo_->run("diff --quiet -- a.txt c.txt", "", &rc);
    EXPECT_EQ(rc, 0);
    repo_->run("diff --quiet -- b-fails.txt", "", &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(fs::exists(repo_->root() / "new.txt"));
    EXPECT_EQ(a->document()->table.substr(0, 100), "committed\n");
    EXPECT_EQ(c->document()->table.substr(0, 100), "committed\n");
    EXPECT_TRUE(window_->side_panel().source_control_panel()->isEnabled()) << "the panel is on again";

    // A tab with unsaved edits is not reloaded: its banner offers Reload.
    EditorWidget* b = open_editor(abs("b-fails.txt"));
    ASSERT_NE(b, nullptr);
    b->edit_controller()->type_text(QStringLiteral("правка "));
    ASSERT_TRUE(b->is_dirty());
    commands().discard_file(abs("b-fails.txt"));
    repo_->run("diff --quiet -- b-fails.txt", "", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(b->is_dirty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->external_change_pending(); }, kWaitMs));
}

// The ignore line matches the file alone, whatever its name holds.
TEST_F(WindowSourceControlTest, IgnoreMatchesTheFileAndNotItsNeighbour) {
    const struct {
        std::string name;
        std::string neighbour;
    } cases[] = {
        {"#hash.txt", "hash.txt"},    {"!bang.txt", "bang.txt"},   {"star*.txt", "starry.txt"},
        {"[ab].txt", "a.txt"},        {" lead.txt", "lead.txt"},   {"trail.txt  ", "trail.txt"},
        {"sub/дерево 🙂.txt", "sub/дерево.txt"}, {"q?.txt", "qq.txt"},
    };
    for (const auto& c : cases) {
        repo_->file(c.name, "x\n");
        repo_->file(c.neighbour, "y\n");
    }
    for (const auto& c : cases) {
        commands().add_to_gitignore(abs(c.name));
        EXPECT_EQ(status(), QStringLiteral("Added %1 to .gitignore").arg(QFileInfo(abs(c.name)).fileName())) << c.name;
    }
    for (const auto& c : cases) {
        int rc = 0;
        repo_->run("check-ignore -q --no-index -- '" + c.name + "'", "", &rc);
        EXPECT_EQ(rc, 0) << c.name << " is ignored";
        repo_->run("check-ignore -q --no-index -- '" + c.neighbour + "'", "", &rc);
        EXPECT_EQ(rc, 1) << c.neighbour << " is not";
    }
    // Never through a link.
    ScratchDir elsewhere;
    const fs::path target = elsewhere.write("victim", "keep");
    fs::remove(repo_->root() / ".gitignore");
    fs::create_symlink(target, repo_->root() / ".gitignore");
    commands().add_to_gitignore(abs("#hash.txt"));
    EXPECT_EQ(status(), "Failed to update .gitignore");
    EXPECT_EQ(ScratchDir::read(target), "keep");
}

// What may open as a diff tab, and what is refused with which message.
TEST_F(WindowSourceControlTest, DiffTabsOpenForTextFilesUpToTheirLimits) {
    identity();
    const std::string line(1023, 'a');
    std::string big;
    while (big.size() < static_cast<size_t>(WindowSourceControl::kMaxDiffBytes)) big += line + "\n";
    big.resize(static_cast<size_t>(WindowSourceControl::kMaxDiffBytes));
    repo_->file("limit.txt", big);
    repo_->file("over.txt", big + "b");
    std::string nul_late(9000, 'x');
    nul_late[8192] = '\0';
    std::string nul_early(9000, 'x');
    nul_early[8191] = '\0';
    repo_->file("nul-8192.txt", nul_late);
    repo_->file("nul-8191.txt", nul_early);
    repo_->file("gone.txt", "will be deleted\n");
    commit_all();
    big[0] = 'Z';
    repo_->file("limit.txt", big);
    repo_->file("over.txt", big + "c");
    nul_late[0] = 'Y';
    repo_->file("nul-8192.txt", nul_late);
    nul_early[0] = 'Y';
    repo_->file("nul-8191.txt", nul_early);
    fs::remove(repo_->root() / "gone.txt");
    ASSERT_EQ(::mkfifo((repo_->root() / "pipe").c_str(), 0600), 0);

    const struct {
        const char* name;
        QString message;  // empty: a tab opens
    } cases[] = {
        {"limit.txt", {}},
        {"over.txt", QStringLiteral("File too large or missing for diff")},
        {"missing.txt", QStringLiteral("File too large or missing for diff")},
        {"nul-8191.txt", QStringLiteral("Binary file — no text diff")},
        {"nul-8192.txt", {}},
        {"gone.txt", {}},
        {"pipe", QStringLiteral("Cannot read %1").arg(abs("pipe"))},
    };
    for (const auto& c : cases) {
        window_->statusBar()->clearMessage();
        const int tabs = window_->tab_host().tab_count();
        commands().open_diff_tab(abs(c.name), 0);
        if (c.message.isEmpty()) {
            ASSERT_EQ(window_->tab_host().tab_count(), tabs + 1) << c.name;
            ASSERT_NE(current_diff(), nullptr) << c.name;
            EXPECT_EQ(current_title(), QStringLiteral("%1 ↔ Index").arg(c.name));
        } else {
            EXPECT_EQ(window_->tab_host().tab_count(), tabs) << c.name;
            EXPECT_EQ(status(), c.message) << c.name;
        }
    }
}

TEST_F(WindowSourceControlTest, DiffTabsCountAsGitDoesAndFollowTheirHunks) {
    identity();
    std::string text;
    for (int i = 0; i < 40; ++i) text += "строка " + std::to_string(i) + " 漢字 🙂\n";
    repo_->file("<b>x&y<i>.txt", text);
    commit_all();
    std::string changed = text;
    changed.replace(changed.find("строка 3 "), 9, "линия 3 ");
    changed.replace(changed.find("строка 30 "), 10, "");
    changed += std::string(100000, 'w') + "\n";
    repo_->file("<b>x&y<i>.txt", changed);
    const QString path = abs("<b>x&y<i>.txt");

    commands().open_diff_tab(path, 0);
    DiffView* unstaged = current_diff();
    ASSERT_NE(unstaged, nullptr);
    EXPECT_EQ(current_title(), "<b>x&y<i>.txt ↔ Index") << "markup and '&' stay literal";
    const std::string numstat = repo_->run("diff --numstat -- '<b>x&y<i>.txt'");
    EXPECT_EQ(numstat, std::to_string(unstaged->model().added) + "\t" + std::to_string(unstaged->model().removed) +
                           "\t<b>x&y<i>.txt\n");
    ASSERT_EQ(unstaged->model().hunks.size(), 3);

    // Asking again focuses it; the other axis opens a second tab.
    commands().open_diff_tab(path, 1);
    ASSERT_NE(current_diff(), unstaged);
    commands().open_diff_tab(path, 0);
    EXPECT_EQ(current_diff(), unstaged);
    window_->tab_host().close_tab_now(window_->tab_host().index_of(commands().diff_tab(path, 1)));

    // Stage one hunk, unstage it, discard another (asked first).
    commands().apply_hunk(path, kHunkStage, 0);
    EXPECT_EQ(repo_->run("diff --cached --numstat").substr(0, 4), "1\t1\t");
    commands().apply_hunk(path, kHunkUnstage, 0);
    EXPECT_EQ(repo_->run("diff --cached --numstat"), "");
    answer_ = false;
    commands().apply_hunk(path, kHunkDiscard, 2);
    EXPECT_EQ(questions_.back(), "Discard hunk | Discard this hunk in <b>x&y<i>.txt? This cannot be undone.");
    EXPECT_EQ(unstaged->model().hunks.size(), 3);
    answer_ = true;
    commands().apply_hunk(path, kHunkDiscard, 2);
    EXPECT_EQ(repo_->run("diff --numstat").substr(0, 4), "2\t2\t") << "the long line is gone";
    EXPECT_EQ(unstaged->model().hunks.size(), 2);

    // Staging what is left turns the tab to the staged axis.
    commands().apply_hunk(path, kHunkStage, 0);
    commands().apply_hunk(path, kHunkStage, 0);
    EXPECT_EQ(repo_->run("diff --numstat"), "");
    EXPECT_EQ(unstaged->model().staged, 1);
    EXPECT_EQ(window_->tabs()->tabText(window_->tab_host().index_of(unstaged)), "HEAD ↔ <b>x&y<i>.txt");
    EXPECT_EQ(window_->tabs()->tabToolTip(window_->tab_host().index_of(unstaged)).contains("<b>"), false)
        << "the tool tip shows the name as text";

    // Editing the file's own tab blocks the hunk actions; saving lifts it.
    EditorWidget* editor = open_editor(path);
    ASSERT_NE(editor, nullptr);
    editor->edit_controller()->type_text(QStringLiteral("ж"));
    EXPECT_TRUE(unstaged->actions_blocked());
    EXPECT_EQ(unstaged->blocked_reason(), "Save the file to stage hunks");
    ASSERT_TRUE(editor->save());
    EXPECT_FALSE(unstaged->actions_blocked());
}

TEST_F(WindowSourceControlTest, ChangeNavigationSaysWhereItLanded) {
    identity();
    std::string text;
    for (int i = 0; i < 30; ++i) text += "ligne " + std::to_string(i) + " — 文字\n";
    repo_->file("nav.txt", text);
    commit_all();
    text.replace(text.find("ligne 4 "), 8, "LIGNE 4 ");
    text.replace(text.find("ligne 20 "), 9, "LIGNE 20 ");
    repo_->file("nav.txt", text);
    EditorWidget* editor = open_editor(abs("nav.txt"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->vcs().markers().size() == 2; }, kWaitMs));
    window_->menus().on_action_next_change();
    EXPECT_EQ(status(), "Change 1 of 2");
    window_->menus().on_action_next_change();
    EXPECT_EQ(status(), "Change 2 of 2");
    window_->menus().on_action_prev_change();
    EXPECT_EQ(status(), "Change 1 of 2");
    commands().open_diff_tab(abs("nav.txt"), 0);
    window_->menus().on_action_next_change();
    EXPECT_EQ(status(), "Change navigation is available in the text editor");
}

// Stage All over many files runs off the GUI thread, in order, with the
// panel off meanwhile.
TEST_F(WindowSourceControlTest, StageAllRunsOnTheSourceControlThread) {
    identity();
    repo_->file("keep.txt", "k\n");
    commit_all();
    for (int i = 0; i < 30; ++i) repo_->file("файл-" + std::to_string(i) + ".txt", "x\n");
    show_repository(30);
    commands().stage_all();
    EXPECT_FALSE(window_->side_panel().source_control_panel()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return binding().scm_staged_paths().size() == 30; }, kWaitMs));
    EXPECT_TRUE(window_->side_panel().source_control_panel()->isEnabled());
    const long gui = GitProvider::this_thread();
    for (const GitProvider::Call& call : provider_->calls("vcs_stage")) EXPECT_NE(call.thread, gui);
    const std::string staged = staged_names();
    EXPECT_EQ(std::count(staged.begin(), staged.end(), '\n'), 30);
    commands().unstage_all();
    ASSERT_TRUE(QTest::qWaitFor([&] { return binding().scm_unstaged_paths().size() == 30; }, kWaitMs));
    EXPECT_EQ(staged_names(), "");
}

}  // namespace
}  // namespace zun_app
