#include "app/projects/vcs/source_control_binding.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QThread>
#include <QTest>

#include <filesystem>
#include <memory>

#include "app/projects/vcs/change_list_model.h"
#include "app/projects/vcs/source_control_panel.h"
#include "app/projects/vcs/source_control_worker.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/git_provider.h"
#include "tests/support/git_sandbox.h"

namespace {

using zun_app::SourceControlBinding;

QString q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The nearest folder with ".git", as the window looks it up.
QString work_tree_of(const QString& folder) {
    for (std::filesystem::path at = folder.toStdString(); !at.empty(); at = at.parent_path()) {
        if (std::filesystem::exists(at / ".git")) return q(at);
        if (at == at.parent_path()) break;
    }
    return {};
}

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
    }

    // A binding over `plugins` whose context folder is `context`.
    void make(editor::PluginManager& plugins) {
        binding = std::make_unique<SourceControlBinding>(
            plugins, &panel,
            SourceControlBinding::Window{[this] { return context; }, work_tree_of, [this] { return active; }});
    }

    bool wait_for_empty_state(const QString& text) {
        return QTest::qWaitFor([&] { return panel.empty_state_text() == text; }, 30000);
    }

    zun_app::SourceControlPanel panel;
    QString context;
    QString active = QStringLiteral("git");
    std::unique_ptr<SourceControlBinding> binding;
};

TEST_F(BindingTest, TheFourEmptyStates) {
    {
        editor::PluginManager none;
        make(none);
        binding->refresh_source_control();
        EXPECT_EQ(panel.empty_state_text(), "No version control provider");
        binding.reset();
    }
    editor::PluginManager without_status;
    GitProvider variant(without_status, ZUN_FIXTURE_GIT_VCS_NO_STATUS_PLUGIN);
    ASSERT_NE(variant.info(), nullptr);
    make(without_status);
    context = "/tmp";
    binding->refresh_source_control();
    EXPECT_EQ(panel.empty_state_text(), "No version control provider") << "a provider without status is none";
    binding.reset();

    editor::PluginManager plugins;
    GitProvider provider(plugins, ZUN_FIXTURE_GIT_VCS_PLUGIN);
    make(plugins);
    context.clear();
    binding->refresh_source_control();
    EXPECT_EQ(panel.empty_state_text(), "No folder open");

    ScratchDir plain;
    context = q(plain.path());
    binding->refresh_source_control();
    EXPECT_TRUE(wait_for_empty_state("Not a git repository"));

    GitSandbox repo;
    repo.run("checkout -q -b 'главная-ветка'");
    context = q(repo.root());
    binding->refresh_source_control();
    EXPECT_TRUE(wait_for_empty_state("No changes"));
    EXPECT_EQ(panel.message_box()->placeholderText(), "Message (Ctrl+Enter to commit on главная-ветка)");
}

TEST_F(BindingTest, ABurstMakesOneQueryOffTheGuiThreadAndFillsThePathLists) {
    editor::PluginManager plugins;
    GitProvider provider(plugins, ZUN_FIXTURE_GIT_VCS_PLUGIN);
    make(plugins);
    GitSandbox repo;
    repo.run("config user.name 'Zun Tester'");
    repo.run("config user.email tester@example.invalid");
    repo.file("both.txt", "one\n");
    repo.file("sub dir/tracked 文件.txt", "t\n");
    repo.run("add -A");
    repo.run("commit -q -m base");
    repo.file("both.txt", "two\n");
    repo.run("add -- both.txt");
    repo.file("both.txt", "three\n");
    repo.file("sub dir/tracked 文件.txt", "changed\n");
    repo.file("sub dir/new 🙂.txt", "u\n");
    context = q(repo.root() / "sub dir");  // deep inside: the root is found

    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 10; ++i) binding->refresh_source_control();
    ASSERT_LT(burst.elapsed(), 100) << "the burst must fit in the settle time to test it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.change_count() == 4; }, 30000));
    // Nothing else is queued: a second settle time later there is still one.
    QTest::qWait(SourceControlBinding::kRefreshSettleMs * 3);
    EXPECT_EQ(provider.calls("vcs_status").size(), 1u);
    for (const GitProvider::Call& call : provider.calls()) {
        EXPECT_NE(call.thread, GitProvider::this_thread()) << call.entry << " ran on the GUI thread";
    }

    const QString root = q(repo.root());
    EXPECT_EQ(binding->scm_repo_root(), root);
    EXPECT_EQ(binding->scm_staged_paths(), QStringList{root + "/both.txt"});
    EXPECT_EQ(binding->scm_unstaged_paths(),
              (QStringList{root + "/both.txt", root + "/sub dir/tracked 文件.txt", root + "/sub dir/new 🙂.txt"}));
    EXPECT_EQ(binding->scm_discardable_paths(), (QStringList{root + "/both.txt", root + "/sub dir/tracked 文件.txt"}))
        << "untracked files are never discarded";
    EXPECT_EQ(panel.staged_count(), 1);
    EXPECT_EQ(panel.unstaged_count(), 3);
}

TEST_F(BindingTest, AnOlderResultAndOneAfterAnEmptyStateChangeNothing) {
    editor::PluginManager plugins;
    GitProvider provider(plugins, ZUN_FIXTURE_GIT_VCS_PLUGIN);
    make(plugins);
    GitSandbox repo;
    repo.file("a.txt", "a\n");
    context = q(repo.root());
    binding->refresh_source_control();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.change_count() == 1; }, 30000));
    const QString shown_root = binding->scm_repo_root();

    zun_app::ChangeItem stale;
    stale.abs_path = "/elsewhere/stale.txt";
    stale.rel_path = stale.name = "stale.txt";
    stale.index_status = EDITOR_VCS_STATUS_ADDED;
    binding->on_source_control_refreshed({stale}, "old", binding->scm_epoch() - 1, "/elsewhere");
    EXPECT_EQ(panel.staged_count(), 0);
    EXPECT_EQ(binding->scm_repo_root(), shown_root) << "a commit still goes to the repository shown";

    // A slow query still on its way when the folder goes is dropped.
    ::setenv("ZUN_VCS_FIXTURE_DELAY_MS", "600", 1);
    repo.file("b.txt", "b\n");
    binding->refresh_source_control();
    const quint64 before = binding->scm_epoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return binding->scm_epoch() != before; }, 30000)) << "dispatched";
    context.clear();
    binding->refresh_source_control();
    EXPECT_EQ(panel.empty_state_text(), "No folder open");
    // Once the worker's thread has finished the slow query (or skipped it as
    // superseded), any result is queued here; deliver it.
    auto* probe = new QObject;
    probe->moveToThread(binding->source_control_thread());
    QMetaObject::invokeMethod(probe, [] {}, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(probe, &QObject::deleteLater);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.empty_state_text(), "No folder open");
    EXPECT_EQ(binding->scm_repo_root(), shown_root);
}

}  // namespace
