#include "editor/workspace/rules/ignore_chain.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/workspace/rules/root_rules.h"
#include "tests/support/scratch_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

class IgnoreChainTest : public ::testing::Test {
protected:
    void put(const std::string& rel, const std::string& bytes) {
        fs::create_directories((dir_.path() / rel).parent_path());
        dir_.write(rel, bytes);
    }
    static RootRules rules_with_files(bool use_ignore_files = true, bool ignore_case = false) {
        RulesConfig config;
        config.use_ignore_files = use_ignore_files;
        config.ignore_case = ignore_case;
        return RootRules(config);
    }
    bool ignored(const RootRules& rules, const std::string& path, bool is_dir = false) {
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        return chain_for_dir(rules, dir_.path(), folder, cache_)->is_ignored(path, is_dir);
    }

    ScratchDir dir_;
    IgnoreChainCache cache_;
};

TEST_F(IgnoreChainTest, WithoutIgnoreFilesEveryFolderHasTheBaseChain) {
    put(".gitignore", "*\n");
    const RootRules rules = rules_with_files(false);
    for (const char* rel : {"", "a", "a/b"}) {
        EXPECT_EQ(chain_for_dir(rules, dir_.path(), rel, cache_), rules.base_chain) << rel;
        EXPECT_EQ(extend_chain(rules.base_chain, rules, dir_.path(), rel), rules.base_chain) << rel;
    }
    EXPECT_FALSE(ignored(rules, "x.txt"));
}

TEST_F(IgnoreChainTest, NestedFilesAndNegations) {
    put(".gitignore", "*.log\n");
    put("a/.gitignore", "!keep.log\nx/y\n");
    fs::create_directories(dir_.path() / "b");
    const RootRules rules = rules_with_files();
    EXPECT_FALSE(ignored(rules, "a/keep.log"));
    EXPECT_TRUE(ignored(rules, "keep.log"));
    EXPECT_TRUE(ignored(rules, "b/keep.log"));
    EXPECT_TRUE(ignored(rules, "a/other.log"));
    EXPECT_TRUE(ignored(rules, "a/x/y"));
    EXPECT_FALSE(ignored(rules, "x/y"));

    // A folder's own file never decides for the folder itself.
    put("c/.gitignore", "c\n*\n");
    EXPECT_FALSE(chain_for_dir(rules, dir_.path(), "c", cache_)->is_ignored("c", true));
    EXPECT_TRUE(chain_for_dir(rules, dir_.path(), "c", cache_)->is_ignored("c/c", true));

    // A folder with no ignore file shares its parent's chain object.
    EXPECT_EQ(chain_for_dir(rules, dir_.path(), "b", cache_), chain_for_dir(rules, dir_.path(), "", cache_));
    EXPECT_NE(chain_for_dir(rules, dir_.path(), "a", cache_), chain_for_dir(rules, dir_.path(), "", cache_));
}

TEST_F(IgnoreChainTest, GitInfoExcludeSitsBelowTheRootFile) {
    put(".git/info/exclude", "secret.txt\n*.bak\n");
    put(".gitignore", "!keep.bak\n");
    const RootRules rules = rules_with_files();
    EXPECT_TRUE(ignored(rules, "secret.txt"));
    EXPECT_TRUE(ignored(rules, "d/secret.txt"));
    EXPECT_TRUE(ignored(rules, "x.bak"));
    EXPECT_FALSE(ignored(rules, "keep.bak"));
    // The exclude file of a folder below the root is not read.
    put("d/.git/info/exclude", "d.txt\n");
    EXPECT_FALSE(ignored(rules, "d/d.txt"));
}

TEST_F(IgnoreChainTest, FilesThatAddNoLevel) {
    const RootRules rules = rules_with_files();
    put("empty/.gitignore", "");
    put("nul/.gitignore", std::string("a\n\0b\n", 5));
    put("comments/.gitignore", "# only\n\n   \n");
    fs::create_directories(dir_.path() / "folder/.gitignore");
    fs::create_directories(dir_.path() / "fifo");
    ASSERT_EQ(::mkfifo((dir_.path() / "fifo/.gitignore").c_str(), 0600), 0);
    fs::create_directories(dir_.path() / "missing");
    const IgnoreChainPtr root = chain_for_dir(rules, dir_.path(), "", cache_);
    EXPECT_EQ(root, rules.base_chain);
    for (const char* rel : {"empty", "nul", "comments", "folder", "fifo", "missing"}) {
        EXPECT_EQ(chain_for_dir(rules, dir_.path(), rel, cache_), root) << rel;  // a FIFO does not block
    }
}

TEST_F(IgnoreChainTest, ReadsAtMostTheFirstMebibyte) {
    // Lines of 16 bytes: "p0000000000000\n" plus a short tail line cut at the limit.
    std::string text;
    size_t n = 0;
    while (text.size() < 2 * detail::kIgnoreFileReadLimit) {
        std::string line = "p" + std::to_string(1000000000000 + n++);
        line.resize(15, 'x');
        text += line + "\n";
    }
    // The line that straddles the limit: its first bytes are kept as a line.
    const size_t limit = detail::kIgnoreFileReadLimit;
    text.replace(limit - 3, 6, "cutAB\n");
    put(".gitignore", text);
    const IgnoreList list = detail::read_ignore_file(dir_.path() / ".gitignore", false);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.patterns.size(), limit / 16);  // the cut line counts, the bytes past it do not
    const std::string& last = list.patterns.back().text;
    EXPECT_EQ(last.substr(last.size() - 3), "cut");
    EXPECT_TRUE(detail::read_ignore_file(dir_.path() / "nothing", false).empty());
}

TEST_F(IgnoreChainTest, ExtraListsMustAllAdmit) {
    put(".gitignore", "*.gen\n");
    RulesConfig config;
    config.use_ignore_files = true;
    config.extra_excludes = {{"*.tmp", "!*.gen"}, {"# silent"}};
    const RootRules silent_second(config);
    EXPECT_TRUE(ignored(silent_second, "a.tmp"));
    EXPECT_FALSE(ignored(silent_second, "a.txt"));
    // The second list has no pattern for "a.gen", so the root file's verdict stands.
    EXPECT_TRUE(ignored(silent_second, "a.gen"));

    cache_.clear();
    config.extra_excludes = {{"*.tmp", "!*.gen"}, {"!a.gen"}};
    const RootRules both_negate(config);
    EXPECT_FALSE(ignored(both_negate, "a.gen"));
    EXPECT_TRUE(ignored(both_negate, "b.gen"));
    EXPECT_TRUE(ignored(both_negate, "a.tmp"));
}

TEST_F(IgnoreChainTest, CacheIsFilledOnTheWayAndReused) {
    put("a/b/c/.gitignore", "z\n");
    const RootRules rules = rules_with_files();
    const IgnoreChainPtr first = chain_for_dir(rules, dir_.path(), "a/b/c", cache_);
    EXPECT_EQ(cache_.size(), 4u);
    for (const char* rel : {"", "a", "a/b", "a/b/c"}) EXPECT_TRUE(cache_.count(rel)) << rel;
    EXPECT_EQ(first->dir, "a/b/c");
    EXPECT_TRUE(first->is_ignored("a/b/c/z", false));
    // A changed file is not seen through the cache.
    put("a/b/c/.gitignore", "w\n");
    const IgnoreChainPtr again = chain_for_dir(rules, dir_.path(), "a/b/c", cache_);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->is_ignored("a/b/c/w", false));
}

TEST_F(IgnoreChainTest, CaseRuleOfTheRulesAppliesToReadFiles) {
    put(".gitignore", "*.LOG\n");
    EXPECT_TRUE(ignored(rules_with_files(true, true), "a.log"));
    cache_.clear();
    EXPECT_FALSE(ignored(rules_with_files(true, false), "a.log"));
}

}  // namespace
}  // namespace editor
