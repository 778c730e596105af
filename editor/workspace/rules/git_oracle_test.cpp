// The ignore chains against git itself: trees with nested ".gitignore" files
// and ".git/info/exclude" in a fresh repository, every path asked of
// `git check-ignore --no-index` with case folding off. Paths below a folder
// git ignores are left out: a scan never enters such a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/rules/root_rules.h"
#include "tests/support/git_sandbox.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

class GitOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
        repo_.emplace();
    }
    void file(const std::string& rel, const std::string& bytes = "x") { repo_->file(rel, bytes); }
    void folder(const std::string& rel) { repo_->folder(rel); }
    const fs::path& root() const { return repo_->root(); }

    // Every path of the tree below the root except ".git", with whether it is a folder.
    std::map<std::string, bool> tree() const {
        std::map<std::string, bool> out;
        for (auto it = fs::recursive_directory_iterator(root()); it != fs::recursive_directory_iterator(); ++it) {
            const std::string rel = fs::relative(it->path(), root()).string();
            if (rel == ".git") {
                it.disable_recursion_pending();
                continue;
            }
            out[rel] = it->is_directory();
        }
        return out;
    }

    // git's verdict for every path: true when an exclude pattern (not a
    // negation) decides it.
    std::map<std::string, bool> git_verdicts(const std::vector<std::string>& paths) const {
        std::string input;
        for (const std::string& p : paths) input += p + std::string(1, '\0');
        int status = 0;
        const std::vector<std::string> fields =
            GitSandbox::split_nul(repo_->run("check-ignore --no-index --stdin -z -v -n", input, &status));
        EXPECT_TRUE(status == 0 || status == 1) << status;
        std::map<std::string, bool> verdicts;
        for (size_t k = 0; k + 3 < fields.size(); k += 4) {
            const std::string& source = fields[k];
            const std::string& pattern = fields[k + 2];
            verdicts[fields[k + 3]] = !source.empty() && !pattern.starts_with('!');
        }
        EXPECT_EQ(verdicts.size(), paths.size());
        return verdicts;
    }

    // Compares the chains with git on every path whose folders git admits;
    // returns how many paths were compared.
    size_t compare_with_git() {
        const std::map<std::string, bool> paths = tree();
        std::vector<std::string> names;
        for (const auto& [path, is_dir] : paths) names.push_back(path);
        const std::map<std::string, bool> expected = git_verdicts(names);

        RulesConfig config;
        config.use_ignore_files = true;
        config.ignore_case = false;
        const RootRules rules(config);
        IgnoreChainCache cache;
        std::set<std::string> ignored_folders;
        size_t compared = 0;
        for (const auto& [path, is_dir] : paths) {  // parents sort before their children
            const size_t slash = path.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
            bool below_ignored = false;
            for (std::string up = parent; !up.empty(); up = up.substr(0, up.rfind('/') == std::string::npos ? 0 : up.rfind('/'))) {
                if (ignored_folders.count(up)) below_ignored = true;
            }
            if (below_ignored) continue;
            const auto it = expected.find(path);
            if (it == expected.end()) continue;
            const bool ours = chain_for_dir(rules, root(), parent, cache)->is_ignored(path, is_dir);
            EXPECT_EQ(ours, it->second) << "path '" << path << "' dir " << is_dir;
            if (it->second && is_dir) ignored_folders.insert(path);
            ++compared;
        }
        return compared;
    }

    std::optional<GitSandbox> repo_;
};

TEST_F(GitOracle, NestedFilesNegationsAndShapes) {
    file(".gitignore",
         "# comment\n"
         "*.log\n"
         "!keep.log\n"
         "/anchored.txt\n"
         "docs/*.md\n"
         "**/deep.txt\n"
         "a/**/b.txt\n"
         "build/\n"
         "name\\ with\\ space\n"
         "trailing   \n"
         "*.[oa]\n"
         "[!x]y.c\n"
         "[a-c]z.c\n"
         "dir_only/\n"
         "\\#hash\n"
         "\\!bang\n"
         "**/only_dirs/\n"
         "foo?.txt\n"
         "out/**\n"
         "*.\xD7\xA9\xD7\x9C\n"
         "\xE6\x96\x87\xE4\xBB\xB6/\n"
         "Case.TXT\n"
         "crlf.txt\r\n");
    file(".git/info/exclude", "secret*\n!secret.keep\n");
    file("sub/.gitignore", "!*.log\nx/y\ninner.txt\n/rooted.txt\n*.keep\n");
    file("sub/deeper/.gitignore", "*.c\n!main.c\n");
    for (const char* f : {"keep.log", "a.log", "sub/a.log", "sub/keep.log", "KEEP.LOG", "anchored.txt",
                          "sub/anchored.txt", "docs/a.md", "docs/sub/b.md", "x/y/deep.txt", "deep.txt", "a/b.txt",
                          "a/x/y/b.txt", "b/a/b.txt", "build/out.o", "src/build", "name with space", "name",
                          "trailing", "x.o", "x.a", "x.c", "ay.c", "xy.c", "bz.c", "dz.c", "dir_only/f",
                          "sub/dir_only", "#hash", "!bang", "bang", "q/only_dirs/f", "only_dirs", "foo1.txt",
                          "foo12.txt", "out/a/b", "sub/x/y", "sub/inner.txt", "inner.txt", "sub/rooted.txt",
                          "rooted.txt", "secret.txt", "d/secret2", "secret.keep", "sub/secret.keep",
                          "sub/deeper/a.c", "sub/deeper/main.c", "sub/deeper/x/b.c", "sub/deeper/x/main.c",
                          "\xD7\x90.\xD7\xA9\xD7\x9C", "\xE6\x96\x87\xE4\xBB\xB6/a.txt", "z/\xE6\x96\x87\xE4\xBB\xB6",
                          "\xF0\x9F\x98\x80.log", "case.txt", "Case.TXT", "crlf.txt", "\xC3\xA9t\xC3\xA9.md"}) {
        file(f);
    }
    folder("empty_dir");
    folder("sub/only_dirs");
    EXPECT_GT(compare_with_git(), 60u);
}

TEST_F(GitOracle, DoubleStarsSetsAndAnchors) {
    file(".gitignore",
         "**/logs\n"
         "**/logs/debug.log\n"
         "logs/**/*.tmp\n"
         "/root_only/\n"
         "mid/dle/\n"
         "**\n"
         "!**/\n"
         "!*.c\n"
         "*.x.c\n"
         "[]]*\n"
         "[a-]q\n"
         "?\n");
    for (const char* f : {"logs", "a/logs/x", "a/b/logs/debug.log", "logs2/debug.log", "x/logs/a/b/c.tmp",
                          "root_only/f.c", "s/root_only/f.c", "mid/dle/f.c", "a/mid/dle/f.c", "keep.c", "a/b/c.c",
                          "y.x.c", "]x.c", "]y", "aq", "-q", "bq", "z", "zz", "d/e/f.h"}) {
        file(f);
    }
    EXPECT_GT(compare_with_git(), 20u);
}

// Where git and these rules part ways on purpose: each case says why, and git
// is asked too, to show that the difference is real.
TEST_F(GitOracle, DeliberateDifferences) {
    file(".gitignore",
         "[ab\n"         // an unterminated set is a literal "[" here; git matches nothing
         "tail\\\n"      // a trailing backslash is a literal backslash here; git matches nothing
         "[[:digit:]]\n" // a set of the bytes "[:digt" here, then "]"; git reads a class
         );
    for (const char* f : {"[ab", "tail\\", "5", "d]"}) file(f);
    const std::map<std::string, bool> git = git_verdicts({"[ab", "tail\\", "5", "d]"});
    RulesConfig config;
    config.use_ignore_files = true;
    config.ignore_case = false;
    const RootRules rules(config);
    IgnoreChainCache cache;
    const IgnoreChainPtr chain = chain_for_dir(rules, root(), "", cache);
    EXPECT_TRUE(chain->is_ignored("[ab", false));
    EXPECT_FALSE(git.at("[ab"));
    EXPECT_TRUE(chain->is_ignored("tail\\", false));
    EXPECT_FALSE(git.at("tail\\"));
    EXPECT_FALSE(chain->is_ignored("5", false));
    EXPECT_TRUE(git.at("5"));
    EXPECT_TRUE(chain->is_ignored("d]", false));
    EXPECT_FALSE(git.at("d]"));

    // An ignore file holding a NUL byte is taken for binary and adds nothing;
    // git reads its lines.
    file("nul/.gitignore", std::string("n.txt\n\0\n", 8));
    file("nul/n.txt");
    EXPECT_FALSE(chain_for_dir(rules, root(), "nul", cache)->is_ignored("nul/n.txt", false));
    EXPECT_TRUE(git_verdicts({"nul/n.txt"}).at("nul/n.txt"));

    // Past the first MiB nothing is read; git reads the whole file.
    file("big/.gitignore", std::string(detail::kIgnoreFileReadLimit, '\n') + "late.txt\n");
    file("big/late.txt");
    EXPECT_FALSE(chain_for_dir(rules, root(), "big", cache)->is_ignored("big/late.txt", false));
    EXPECT_TRUE(git_verdicts({"big/late.txt"}).at("big/late.txt"));

    // The per-project lists are the engine's own: git knows nothing of them.
    RulesConfig with_extra = config;
    with_extra.extra_excludes = {{"project.tmp"}};
    const RootRules extra(with_extra);
    IgnoreChainCache extra_cache;
    file("project.tmp");
    EXPECT_TRUE(chain_for_dir(extra, root(), "", extra_cache)->is_ignored("project.tmp", false));
    EXPECT_FALSE(git_verdicts({"project.tmp"}).at("project.tmp"));
}

}  // namespace
}  // namespace editor
