#include "editor/workspace/overlay/apply_changes.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/snapshot_view.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing_support::rows;

class ApplyChanges : public ::testing::Test {
public:
    void file(const std::string& rel, const std::string& bytes = "x") {
        fs::create_directories((dir_.path() / rel).parent_path());
        dir_.write(rel, bytes);
        // A fixed time, so that a rewrite is told apart only by what it changes.
        struct timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
        ::utimes((dir_.path() / rel).c_str(), times);
    }
    fs::path at(const std::string& rel) const { return dir_.path() / rel; }

    // Scans the tree as the base table, every file judged as text.
    void scan() {
        ScanProgress progress;
        ScanResult r = scan_tree(dir_.path(), *rules_, nullptr, 2, progress, cancel_);
        ASSERT_EQ(r.status, kScanDone) << r.error;
        for (size_t f = 0; f < r.table->file_count(); ++f) r.table->set_verdict(f, FileVerdict::Text);
        snapshot_.table = std::make_shared<const FileTable>(std::move(*r.table));
        snapshot_.overlay.reset();
    }
    ApplyResult apply(const std::vector<std::string>& changed, const std::vector<std::string>& created = {}) {
        ApplyResult r = apply_changes(snapshot_, *rules_, changed, created, cancel_);
        if (r.status == ApplyStatus::Applied) snapshot_.overlay = r.overlay;
        return r;
    }
    // What a fresh scan shows, without verdicts.
    std::vector<std::string> fresh() {
        ScanProgress progress;
        ScanResult r = scan_tree(dir_.path(), *rules_, nullptr, 2, progress, cancel_);
        EXPECT_EQ(r.status, kScanDone) << r.error;
        return rows(*r.table, false);
    }
    std::vector<std::string> overlay_paths() const {
        std::vector<std::string> out;
        if (snapshot_.overlay) {
            for (const OverlayDir& d : snapshot_.overlay->dirs) out.push_back(d.path);
        }
        return out;
    }
    std::vector<std::string> hidden_paths() const {
        std::vector<std::string> out;
        if (snapshot_.overlay) {
            for (const uint32_t row : snapshot_.overlay->hidden_dirs) out.push_back(snapshot_.table->dir_paths[row]);
        }
        return out;
    }
    int verdict_of(const std::string& path) const {
        for (const auto& [dir, files] : testing_support::shown(snapshot_)) {
            for (const auto& f : files) {
                if ((dir.empty() ? f.name : dir + "/" + f.name) == path) return f.verdict;
            }
        }
        return -1;
    }
    void use_ignore_files() {
        RulesConfig config;
        config.use_ignore_files = true;
        rules_ = std::make_shared<RootRules>(config);
    }

    ScratchDir dir_;
    std::shared_ptr<const RootRules> rules_ = std::make_shared<RootRules>();
    std::atomic<bool> cancel_{false};
    FileTableSnapshot snapshot_;
};

TEST_F(ApplyChanges, NothingReportedChangesNothing) {
    file("a.txt");
    scan();
    ApplyResult r = apply({});
    EXPECT_EQ(r.status, ApplyStatus::Applied);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.overlay, nullptr);

    file("b.txt");
    ASSERT_TRUE(apply({"b.txt"}).changed);
    const auto own = snapshot_.overlay;
    r = apply({}, {});
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.overlay, own);
}

TEST_F(ApplyChanges, AnEditedFileRelistsItsFolderOnly) {
    file("src/main.c", "int main;");
    file("src/util.c", "util");
    file("docs/readme.md", "hi");
    scan();

    // Reported, but nothing differs in name, size or time.
    ApplyResult r = apply({"src/main.c"});
    EXPECT_EQ(r.status, ApplyStatus::Applied);
    EXPECT_FALSE(r.changed);

    dir_.write("src/main.c", "int main(void);");
    r = apply({"src/main.c"});
    ASSERT_EQ(r.status, ApplyStatus::Applied);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(overlay_paths(), std::vector<std::string>{"src"});
    EXPECT_EQ(hidden_paths(), std::vector<std::string>{"src"});
    EXPECT_EQ(verdict_of("src/main.c"), 0);
    EXPECT_EQ(verdict_of("src/util.c"), 1);
    EXPECT_EQ(verdict_of("docs/readme.md"), 1);
    EXPECT_EQ(rows(snapshot_, false), fresh());
}

TEST_F(ApplyChanges, FolderChangesAsTheSnapshotShowsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> before;                 // files of the scanned tree
        std::function<void(ApplyChanges&)> change;       // made on disk after the scan
        std::vector<std::string> changed, created;       // as the watcher reports them
        std::vector<std::string> overlay_dirs, hidden;  // what the overlay then holds
        std::vector<std::pair<std::string, int>> verdicts;
    };
    const std::vector<Case> cases = {
        {"a deep new file below one known folder",
         {"a/keep.txt"},
         [](ApplyChanges& t) { t.file("a/b/c/x.txt"); },
         {"a/b/c/x.txt"}, {},
         {"a/b", "a/b/c"}, {},
         {{"a/b/c/x.txt", 0}, {"a/keep.txt", 1}}},
        {"a removed folder hides its rows and those below",
         {"a/b/one", "a/b/c/two", "a/other"},
         [](ApplyChanges& t) { fs::remove_all(t.at("a/b")); },
         {"a/b"}, {},
         {}, {"a/b", "a/b/c"},
         {{"a/other", 1}}},
        {"a renamed folder: the old name goes, the new one is walked",
         {"old/x", "old/sub/y"},
         [](ApplyChanges& t) { fs::rename(t.at("old"), t.at("new")); },
         {"old", "new"}, {"old", "new"},
         {"new", "new/sub"}, {"old", "old/sub"},
         {{"new/x", 0}, {"new/sub/y", 0}}},
        {"a folder moved into place under a known name is walked again",
         {"x/f", "x/inner/g"},
         [](ApplyChanges& t) {
             fs::rename(t.at("x"), t.at("x.gone"));
             t.file("x/h");
         },
         {"x", "x.gone"}, {"x", "x.gone"},
         {"x", "x.gone", "x.gone/inner"}, {"x", "x/inner"},
         {{"x/h", 0}, {"x.gone/f", 0}}},
        {"non-ASCII names and a 200-byte name",
         {"日本/ملف.txt"},
         [](ApplyChanges& t) { t.file("日本/" + std::string(200, 'n') + "😀"); },
         {"日本/" + std::string(200, 'n') + "😀"}, {},
         {"日本"}, {"日本"},
         {{"日本/ملف.txt", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        for (const std::string& f : c.before) file(f);
        scan();
        c.change(*this);
        const ApplyResult r = apply(c.changed, c.created);
        ASSERT_EQ(r.status, ApplyStatus::Applied);
        EXPECT_TRUE(r.changed);
        EXPECT_EQ(overlay_paths(), c.overlay_dirs);
        EXPECT_EQ(hidden_paths(), c.hidden);
        EXPECT_EQ(rows(snapshot_, false), fresh());
        for (const auto& [path, verdict] : c.verdicts) EXPECT_EQ(verdict_of(path), verdict) << path;
    }
}

TEST_F(ApplyChanges, IgnoreFilesRedoTheirSubtreeOrTheRoot) {
    use_ignore_files();
    file("a/keep.txt");
    file("a/skip.log");
    file("a/b/deep.log");
    file(".gitignore", "*.tmp\n");
    scan();
    EXPECT_EQ(verdict_of("a/keep.txt"), 1);

    file("a/.gitignore", "*.log\n");
    ApplyResult r = apply({"a/.gitignore"});
    ASSERT_EQ(r.status, ApplyStatus::Applied);
    EXPECT_EQ(verdict_of("a/keep.txt"), 0);  // a redone subtree carries no verdicts
    EXPECT_EQ(verdict_of("a/skip.log"), -1);
    EXPECT_EQ(verdict_of("a/b/deep.log"), -1);
    EXPECT_EQ(rows(snapshot_, false), fresh());

    for (const char* root_rule_file : {".gitignore", ".git/info/exclude"}) {
        file(root_rule_file, "*.c\n");
        EXPECT_EQ(apply({root_rule_file}).status, ApplyStatus::Rescan) << root_rule_file;
    }

    // Without ignore files they are files like any other.
    rules_ = std::make_shared<RootRules>();
    scan();
    file(".gitignore", "*.md\n");
    r = apply({".gitignore", "a/.gitignore"});
    EXPECT_EQ(r.status, ApplyStatus::Applied);
    EXPECT_EQ(rows(snapshot_, false), fresh());
}

TEST_F(ApplyChanges, ARootGivenAsALinkIsListed) {
    file("real/a.txt");
    fs::create_directory_symlink(at("real"), at("link"));
    ScanProgress progress;
    ScanResult r = scan_tree(at("link"), *rules_, nullptr, 2, progress, cancel_);
    ASSERT_EQ(r.status, kScanDone) << r.error;
    snapshot_.table = std::make_shared<const FileTable>(std::move(*r.table));
    file("real/b.txt");
    const ApplyResult applied = apply({"b.txt"});
    ASSERT_EQ(applied.status, ApplyStatus::Applied);
    EXPECT_EQ(overlay_paths(), std::vector<std::string>{""});
    EXPECT_EQ(snapshot_.overlay->dirs[0].files.size(), 2u);
}

TEST_F(ApplyChanges, RootGoneOrCancelledStopsTheCall) {
    file("a/x");
    scan();
    file("n/new.txt");
    cancel_ = true;
    EXPECT_EQ(apply({"n/new.txt"}).status, ApplyStatus::Cancelled);
    EXPECT_EQ(apply({"a/x"}).status, ApplyStatus::Cancelled);
    cancel_ = false;

    fs::remove_all(dir_.path());
    EXPECT_EQ(apply({"x"}).status, ApplyStatus::Rescan);
    FileTableSnapshot empty;
    EXPECT_EQ(apply_changes(empty, *rules_, {"x"}, cancel_).status, ApplyStatus::Rescan);
    fs::create_directories(dir_.path());
}

TEST_F(ApplyChanges, OverlaysBuildOnEachOtherAndKeepLearnedVerdicts) {
    file("src/a.c", "a");
    file("src/b.c", "b");
    scan();
    file("src/c.c", "c");
    ASSERT_TRUE(apply({"src/c.c"}).changed);
    // A search learns verdicts into the overlay.
    const FileTableOverlay& first = *snapshot_.overlay;
    ASSERT_EQ(first.file_count(), 3u);
    first.set_verdict(2, FileVerdict::Binary);
    EXPECT_EQ(first.verdicts_learned(), 1u);
    first.set_verdict(2, FileVerdict::Text);
    EXPECT_EQ(first.verdicts_learned(), 1u);
    first.set_verdict(2, FileVerdict::Binary);

    file("src/d.c", "d");
    file("top.txt", "t");
    ASSERT_TRUE(apply({"src/d.c", "top.txt"}).changed);
    EXPECT_EQ(verdict_of("src/a.c"), 1);
    EXPECT_EQ(verdict_of("src/c.c"), 2);
    EXPECT_EQ(verdict_of("src/d.c"), 0);
    EXPECT_EQ(overlay_paths(), (std::vector<std::string>{"", "src"}));
    EXPECT_EQ(snapshot_.overlay->verdicts_learned(), 0u);
    EXPECT_EQ(rows(snapshot_, false), fresh());
}

TEST(FileTableOverlay, KeepsAsManyVerdictsAsItHasFiles) {
    std::vector<OverlayDir> dirs = {{"a", {{"x", 1, 2}, {"y", 3, 4}}}, {"b", {}}, {"c", {{"z", 5, 6}}}};
    const FileTableOverlay o({1, 4}, std::move(dirs), {1, 2, 1, 2, 2});
    EXPECT_EQ(o.file_start, (std::vector<uint64_t>{0, 2, 2, 3}));
    EXPECT_EQ(o.file_count(), 3u);
    EXPECT_EQ(o.verdict(0), FileVerdict::Text);
    EXPECT_EQ(o.verdict(2), FileVerdict::Text);
    const FileTableOverlay few({}, {{"", {{"p", 0, 0}, {"q", 0, 0}}}}, {2});
    EXPECT_EQ(few.verdict(0), FileVerdict::Binary);
    EXPECT_EQ(few.verdict(1), FileVerdict::None);
    few.set_verdict(0, FileVerdict::Text);  // already judged: not counted
    few.set_verdict(1, FileVerdict::Text);
    few.set_verdict(1, FileVerdict::None);  // reset, the count stays
    EXPECT_EQ(few.verdicts_learned(), 1u);
}

}  // namespace
}  // namespace editor
