// Whole trees against git: on generated trees with nested ignore files, the
// files of a scan equal `git ls-files --others --exclude-standard` in a fresh
// repository (only ".git/" excluded, ignore files read, no case folding),
// apart from the cases where the scan decides otherwise on purpose, each
// named below.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/scan_tree.h"
#include "tests/support/git_sandbox.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

class ScanGitOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
        repo_.emplace();
    }
    void file(const std::string& rel, const std::string& bytes = "x") { repo_->file(rel, bytes); }
    const fs::path& root() const { return repo_->root(); }

    std::set<std::string> git_files() const {
        int status = -1;
        const std::vector<std::string> listed =
            GitSandbox::split_nul(repo_->run("ls-files --others --exclude-standard -z", "", &status));
        EXPECT_EQ(status, 0);
        return std::set<std::string>(listed.begin(), listed.end());
    }

    std::set<std::string> scanned_files(uint32_t workers) const {
        RulesConfig config;
        config.excludes = {".git/"};
        config.use_ignore_files = true;
        config.ignore_case = false;
        const RootRules rules(config);
        ScanProgress progress;
        std::atomic<bool> cancel{false};
        const ScanResult r = scan_tree(root(), rules, nullptr, workers, progress, cancel);
        EXPECT_EQ(r.status, kScanDone) << r.error;
        std::set<std::string> files;
        if (!r.table) return files;
        const FileTable& t = *r.table;
        for (size_t i = 0; i < t.file_count(); ++i) {
            const std::string& folder = t.dir_paths[t.data.file_dir[i]];
            files.insert(folder.empty() ? std::string(t.file_name(i)) : folder + "/" + std::string(t.file_name(i)));
        }
        return files;
    }

    std::optional<GitSandbox> repo_;
};

TEST_F(ScanGitOracle, GeneratedTreesWithIgnoreFiles) {
    const std::vector<std::string> folder_names = {"a", "b", "build", "src", "gen", "x", "y", "d1", "docs",
                                                   "\xE6\x96\x87\xE4\xBB\xB6", "sp ace", "#h", "!b", "A"};
    const std::vector<std::string> file_names = {
        "keep.log", "a.log", "top.txt", "m.c", "m.h", "m.o", "a.tmp", "b.tmp", "#x", "name ", "README", "Keep.LOG",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt", "\xF0\x9F\x98\x80.md", "\xC3\xA9t\xC3\xA9.c", "z"};
    const std::vector<std::string> patterns = {
        "*.log", "!keep.log", "build/", "/top.txt", "a*/", "**/gen", "x/**/y", "*.[ch]", "!*.h", "[!a]*.tmp",
        "\\#*", "name\\ ", "d?/", "*.o", "!m.o", "docs/*.md", "/src/", "sp\\ ace/", "*\xE6\x96\x87*", "README",
        "!/A", "A/", "**/y/**", "# comment", "", "*~"};

    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        fs::remove_all(root() / "t");
        std::mt19937 random(seed);
        const auto pick = [&random](const std::vector<std::string>& from) {
            return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
        };
        std::vector<std::string> folders = {"t"};
        for (int k = 0; k < 25; ++k) {
            const std::string parent = folders[std::uniform_int_distribution<size_t>(0, folders.size() - 1)(random)];
            if (std::count(parent.begin(), parent.end(), '/') < 4) folders.push_back(parent + "/" + pick(folder_names));
        }
        for (const std::string& f : folders) {
            fs::create_directories(root() / f);
            for (int k = 0; k < 4; ++k) file(f + "/" + pick(file_names));
            if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
                std::string ignore;
                for (int k = 0; k < 5; ++k) ignore += pick(patterns) + (k % 2 ? "\r\n" : "\n");
                file(f + "/.gitignore", ignore);
            }
        }
        file(".git/info/exclude", seed % 2 ? "*.tmp\n" : "b/\n");
        const std::set<std::string> expected = git_files();
        size_t on_disk = 0;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(root() / "t")) {
            on_disk += e.is_regular_file() ? 1 : 0;
        }
        EXPECT_GT(expected.size(), 10u) << "seed " << seed;
        EXPECT_LT(expected.size() + 10, on_disk) << "seed " << seed << ": the rules should leave files out";
        for (const uint32_t workers : {1u, 4u, 12u}) EXPECT_EQ(scanned_files(workers), expected) << "seed " << seed;
    }
}

TEST_F(ScanGitOracle, NamedDifferences) {
    file("plain.txt");
    file("sub/inner.txt");
    file(".gitignore", "*.log\n");
    file("x.log");
    std::set<std::string> expected = git_files();
    EXPECT_EQ(scanned_files(4), expected);

    // A link to a folder: git lists the link; the scan never follows a link
    // to a folder (it could loop or leave the root).
    ASSERT_EQ(::symlink("sub", (root() / "sub_link").c_str()), 0);
    // A broken link: git lists it; the scan lists regular files only.
    ASSERT_EQ(::symlink("nowhere", (root() / "broken").c_str()), 0);
    // The engine's own files: git lists them; the scan leaves them out.
    file("t.zunftab");
    file(".t.zunftab.12.tmp");
    file("i.zuncidx/manifest");
    file(".zun/index-report.txt");
    // Names that are not UTF-8: git lists them; a table cannot store them.
    file(std::string("latin\xE9.txt"));
    file(std::string("dir\xFF/f.txt"));
    const std::set<std::string> differ = {"sub_link", "broken", "t.zunftab", ".t.zunftab.12.tmp", "i.zuncidx/manifest",
                                          ".zun/index-report.txt", std::string("latin\xE9.txt"),
                                          std::string("dir\xFF/f.txt")};
    const std::set<std::string> listed = git_files();
    for (const std::string& path : differ) EXPECT_TRUE(listed.count(path)) << path;
    std::set<std::string> agreed;
    for (const std::string& path : listed) {
        if (!differ.count(path)) agreed.insert(path);
    }
    EXPECT_EQ(scanned_files(4), agreed);
}

}  // namespace
}  // namespace editor
