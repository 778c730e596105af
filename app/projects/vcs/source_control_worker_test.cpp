#include "app/projects/vcs/source_control_worker.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/plugins/plugin_manager.h"
#include "tests/support/git_provider.h"
#include "tests/support/git_sandbox.h"

namespace {

using zun_app::ChangeItem;

TEST(BuildChangeItems, SplitsPathsSkipsLockFilesAndKeepsOrder) {
    const char* lock_upper = "notes/LIST.EDITOR.LOCK";
    EditorVcsChange changes[] = {
        {"z top.txt", 1, 0},
        {"a/b/c.txt", 2, 1},
        {"docs/设计/readme.md.editor.lock", 0, 4},
        {nullptr, 0, 3},
        {lock_upper, 0, 4},
        {"emoji 😀/ملف.txt", 0, 4},
    };
    const EditorVcsChangeList list{changes, std::size(changes)};
    const QVector<ChangeItem> items = zun_app::build_change_items(&list, "/repo root");

    struct Expected {
        QString rel, name, folder;
        uint32_t index, worktree;
    };
    const std::vector<Expected> expected = {
        {"z top.txt", "z top.txt", "", 1, 0},
        {"a/b/c.txt", "c.txt", "a/b", 2, 1},
        {"", "", "", 0, 3},
        {"notes/LIST.EDITOR.LOCK", "LIST.EDITOR.LOCK", "notes", 0, 4},
        {"emoji 😀/ملف.txt", "ملف.txt", "emoji 😀", 0, 4},
    };
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].rel.toStdString());
        EXPECT_EQ(items[i].rel_path, expected[i].rel);
        EXPECT_EQ(items[i].abs_path, "/repo root/" + expected[i].rel);
        EXPECT_EQ(items[i].name, expected[i].name);
        EXPECT_EQ(items[i].folder, expected[i].folder);
        EXPECT_EQ(items[i].index_status, expected[i].index);
        EXPECT_EQ(items[i].worktree_status, expected[i].worktree);
    }
    EXPECT_TRUE(zun_app::build_change_items(nullptr, "/r").isEmpty());
    const EditorVcsChangeList none{changes, 0};
    EXPECT_TRUE(zun_app::build_change_items(&none, "/r").isEmpty());
}

class WorkerWithGit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
        ASSERT_NE(provider.info(), nullptr);
    }

    struct Result {
        QVector<ChangeItem> items;
        QString branch;
    };

    // One refresh on this thread, as the worker's thread would run it.
    Result refresh(const std::filesystem::path& folder, const std::filesystem::path& root) {
        zun_app::SourceControlWorker worker;
        QSignalSpy spy(&worker, &zun_app::SourceControlWorker::refreshed);
        worker.refresh(reinterpret_cast<quintptr>(provider.info()), QString::fromStdString(folder.string()),
                       QString::fromStdString(root.string()), 7);
        EXPECT_EQ(spy.count(), 1);
        if (spy.count() != 1) return {};
        EXPECT_EQ(spy.at(0).at(2).toULongLong(), 7u);
        EXPECT_EQ(spy.at(0).at(3).toString(), QString::fromStdString(root.string()));
        return {spy.at(0).at(0).value<QVector<ChangeItem>>(), spy.at(0).at(1).toString()};
    }

    static void identity(const GitSandbox& repo) {
        repo.run("config user.name 'Zun Tester'");
        repo.run("config user.email tester@example.invalid");
    }

    editor::PluginManager plugins;
    GitProvider provider{plugins, ZUN_FIXTURE_GIT_VCS_PLUGIN};
};

// Every kind of change git knows, read back through the provider and
// checked against git's own diff commands.
TEST_F(WorkerWithGit, StatusesMatchGitsOwnDiffs) {
    GitSandbox repo;
    identity(repo);
    const std::vector<std::string> committed = {"modified.txt",  "staged then changed.txt", "deleted in index.txt",
                                                "deleted here.txt", "renamed from.txt",      "conflict.txt",
                                                "a/b/c.txt",     "日本語 ファイル.txt"};
    for (const std::string& name : committed) repo.file(name, "first line of " + name + "\n");
    repo.run("add -A");
    repo.run("commit -q -m base");
    repo.run("checkout -q -b other");
    repo.file("conflict.txt", "other side\n");
    repo.run("commit -q -am other");
    repo.run("checkout -q -");
    repo.file("conflict.txt", "this side\n");
    repo.run("commit -q -am mine");
    repo.run("merge -q other");  // leaves conflict.txt unmerged

    repo.file("modified.txt", "changed ✓\n");
    repo.file("staged then changed.txt", "staged\n");
    repo.run("add -- 'staged then changed.txt'");
    repo.file("staged then changed.txt", "changed again\n");
    repo.run("rm -q --cached -- 'deleted in index.txt'");
    std::filesystem::remove(repo.root() / "deleted here.txt");
    repo.run("mv -- 'renamed from.txt' 'renamed to.txt'");
    repo.file("a/b/c.txt", "deeper change\n");
    repo.file("new staged 😀.txt", "new\n");
    repo.run("add -- 'new staged 😀.txt'");
    repo.file("untracked folder/نص جديد.txt", "untracked\n");
    repo.file("x.editor.lock", "lock\n");
    repo.file("Y.EDITOR.LOCK", "kept\n");

    const Result result = refresh(repo.root(), repo.root());
    std::map<std::string, std::pair<uint32_t, uint32_t>> shown;
    for (const ChangeItem& item : result.items) {
        EXPECT_EQ(item.abs_path.toStdString(), repo.root().string() + "/" + item.rel_path.toStdString());
        shown[item.rel_path.toStdString()] = {item.index_status, item.worktree_status};
    }
    const std::map<std::string, std::pair<uint32_t, uint32_t>> expected = {
        {"modified.txt", {0, 1}},
        {"staged then changed.txt", {1, 1}},
        {"deleted in index.txt", {3, 0}},
        {"deleted here.txt", {0, 3}},
        {"renamed to.txt", {2, 0}},
        {"renamed from.txt", {3, 0}},
        {"conflict.txt", {5, 5}},
        {"a/b/c.txt", {0, 1}},
        {"new staged 😀.txt", {2, 0}},
        {"untracked folder/نص جديد.txt", {0, 4}},
        {"Y.EDITOR.LOCK", {0, 4}},
    };
    EXPECT_EQ(shown.count("x.editor.lock"), 0u) << "the editor's lock files never show";
    for (const auto& [path, codes] : expected) {
        SCOPED_TRACE(path);
        ASSERT_EQ(shown.count(path), 1u);
        // Removed from the index but kept on disk, it is untracked as well:
        // one row per side, checked by the oracle below.
        if (path == "deleted in index.txt") continue;
        EXPECT_EQ(shown[path], codes);
    }

    // The oracle: git's diffs, by other commands than the provider runs.
    const auto names = [&](const std::string& args) {
        std::set<std::string> out;
        const std::vector<std::string> fields = GitSandbox::split_nul(repo.run(args));
        for (size_t i = 0; i + 1 < fields.size(); i += 2) out.insert(fields[i + 1]);
        return out;
    };
    std::set<std::string> staged = names("diff --cached --no-renames --name-status -z");
    std::set<std::string> unstaged = names("diff --no-renames --name-status -z");
    for (const std::string& path : GitSandbox::split_nul(repo.run("ls-files -o --exclude-standard -z")))
        unstaged.insert(path);
    unstaged.erase("x.editor.lock");
    std::set<std::string> shown_staged, shown_unstaged;
    for (const ChangeItem& item : result.items) {
        if (item.index_status != 0) shown_staged.insert(item.rel_path.toStdString());
        if (item.worktree_status != 0) shown_unstaged.insert(item.rel_path.toStdString());
    }
    EXPECT_EQ(shown_staged, staged);
    EXPECT_EQ(shown_unstaged, unstaged);
}

TEST_F(WorkerWithGit, BranchNamesAndAFolderInNoRepository) {
    GitSandbox repo;
    identity(repo);
    repo.run("checkout -q -b 'feature/ветка'");
    EXPECT_EQ(refresh(repo.root(), repo.root()).branch, "feature/ветка") << "an unborn branch by its name";
    repo.file("one.txt", "1\n");
    repo.run("add -A");
    repo.run("commit -q -m one");
    const Result named = refresh(repo.root(), repo.root());
    EXPECT_EQ(named.branch, "feature/ветка");
    EXPECT_TRUE(named.items.isEmpty());

    repo.run("checkout -q --detach");
    std::string hash = repo.run("rev-parse --short HEAD");
    hash.erase(hash.find_last_not_of('\n') + 1);
    EXPECT_EQ(refresh(repo.root(), repo.root()).branch.toStdString(), hash) << "a detached HEAD by its short hash";

    ScratchDir plain;
    const Result none = refresh(plain.path(), plain.path());
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.branch.isEmpty());
    for (const GitProvider::Call& call : provider.calls()) {
        EXPECT_EQ(call.thread, GitProvider::this_thread());
    }
}

TEST_F(WorkerWithGit, AFolderDeepInsideListsPathsFromTheRoot) {
    GitSandbox repo;
    repo.file("top.txt", "t\n");
    repo.file("deep/er/inside/file.txt", "f\n");
    const Result result = refresh(repo.root() / "deep/er", repo.root());
    std::set<std::string> paths;
    for (const ChangeItem& item : result.items) paths.insert(item.rel_path.toStdString());
    EXPECT_EQ(paths, (std::set<std::string>{"top.txt", "deep/er/inside/file.txt"}));
}

TEST_F(WorkerWithGit, ANameThatIsNotUtf8ShowsWithReplacementAndFailsCleanly) {
    GitSandbox repo;
    const std::string raw = std::string("bad\xff\xfe name.txt");
    repo.file(raw, "bytes\n");
    const Result result = refresh(repo.root(), repo.root());
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items[0].name, QString::fromUtf8("bad\uFFFD\uFFFD name.txt"));
    int status = -1;
    EXPECT_NE(provider.info()->vcs_file_status(result.items[0].abs_path.toUtf8().constData(), &status), 0)
        << "the decoded name names no file";
    EXPECT_EQ(provider.info()->vcs_file_status((repo.root() / raw).c_str(), &status), 0);
    EXPECT_EQ(status, EDITOR_VCS_STATUS_UNTRACKED);
}

TEST_F(WorkerWithGit, WithoutGitOnThePathNothingIsARepository) {
    GitSandbox repo;
    repo.file("a.txt", "a\n");
    const QByteArray path = qgetenv("PATH");
    ScratchDir empty;
    ::setenv("PATH", empty.path().c_str(), 1);
    const Result result = refresh(repo.root(), repo.root());
    ::setenv("PATH", path.constData(), 1);
    EXPECT_TRUE(result.items.isEmpty());
    EXPECT_TRUE(result.branch.isEmpty());
}

TEST_F(WorkerWithGit, ARequestSupersededBeforeItRunsCallsNothing) {
    GitSandbox repo;
    auto newest = std::make_shared<std::atomic<quint64>>(9);
    zun_app::SourceControlWorker worker(newest);
    QSignalSpy spy(&worker, &zun_app::SourceControlWorker::refreshed);
    const QString root = QString::fromStdString(repo.root().string());
    worker.refresh(reinterpret_cast<quintptr>(provider.info()), root, root, 8);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(provider.calls().empty());
    worker.refresh(reinterpret_cast<quintptr>(provider.info()), root, root, 9);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(provider.calls("vcs_status").size(), 1u);
}

TEST(WorkerWithoutProvider, AnswersWithNothing) {
    zun_app::SourceControlWorker worker;
    QSignalSpy spy(&worker, &zun_app::SourceControlWorker::refreshed);
    worker.refresh(0, "/somewhere", "/somewhere", 3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).value<QVector<ChangeItem>>().isEmpty());
    EXPECT_TRUE(spy.at(0).at(1).toString().isEmpty());
}

}  // namespace
