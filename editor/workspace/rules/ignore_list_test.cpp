#include "editor/workspace/rules/ignore_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor {
namespace {

std::vector<std::string> texts(const IgnoreList& list) {
    std::vector<std::string> out;
    for (const IgnorePattern& p : list.patterns) out.push_back(p.text);
    return out;
}

TEST(IgnoreList, LastMatchingLineDecides) {
    const IgnoreList list({"*.log", "!keep.log"}, false);
    EXPECT_EQ(list.match("keep.log", false), IgnoreList::kReincluded);
    EXPECT_EQ(list.match("x/a.log", false), IgnoreList::kIgnored);
    EXPECT_EQ(list.match("a.txt", false), IgnoreList::kNoMatch);

    const IgnoreList reversed({"!keep.log", "*.log"}, false);
    EXPECT_EQ(reversed.match("keep.log", false), IgnoreList::kIgnored);

    const IgnoreList with_blanks({"", "# comment", "   ", "build/"}, true);
    EXPECT_EQ(with_blanks.patterns.size(), 1u);
    EXPECT_EQ(with_blanks.match("Build", true), IgnoreList::kIgnored);
    EXPECT_EQ(with_blanks.match("Build", false), IgnoreList::kNoMatch);
}

TEST(IgnoreList, FromTextSplitsAtLineFeedsOnly) {
    const std::string plain = "*.o\n# c\n!a.o\n\nbuild/\nlast";
    const std::string bom_crlf = "\xEF\xBB\xBF*.o\r\n# c\r\n!a.o\r\n\r\nbuild/\r\nlast";
    const IgnoreList a = IgnoreList::from_text(plain, false);
    const IgnoreList b = IgnoreList::from_text(bom_crlf, false);
    const std::vector<std::string> expected = {"*.o", "!a.o", "build/", "last"};
    EXPECT_EQ(texts(a), expected);
    EXPECT_EQ(texts(b), expected);
    EXPECT_TRUE(IgnoreList::from_text("", false).empty());
    EXPECT_TRUE(IgnoreList::from_text("\xEF\xBB\xBF", false).empty());
    // A byte-order mark in the middle is an ordinary byte; a lone CR is not a line end.
    EXPECT_EQ(texts(IgnoreList::from_text("a\n\xEF\xBB\xBF" "b", false)),
              (std::vector<std::string>{"a", "\xEF\xBB\xBF" "b"}));
    EXPECT_EQ(texts(IgnoreList::from_text("a\rb\n", false)), (std::vector<std::string>{"a\rb"}));
    EXPECT_TRUE(IgnoreList::from_text("x", true).ignore_case);
}

TEST(IgnoreList, NamesOfGitFiles) {
    EXPECT_TRUE(is_gitignore_name(".gitignore", false));
    EXPECT_TRUE(is_gitignore_name(".GitIgnore", true));
    EXPECT_FALSE(is_gitignore_name(".GitIgnore", false));
    EXPECT_FALSE(is_gitignore_name(".gitignore ", false));
    EXPECT_FALSE(is_gitignore_name("a/.gitignore", false));
    EXPECT_TRUE(is_git_info_exclude(".git/info/exclude", false));
    EXPECT_TRUE(is_git_info_exclude(".GIT/Info/Exclude", true));
    EXPECT_FALSE(is_git_info_exclude(".GIT/Info/Exclude", false));
    EXPECT_FALSE(is_git_info_exclude("./.git/info/exclude", false));
    EXPECT_FALSE(is_git_info_exclude(".git/info/exclude/", false));
    EXPECT_FALSE(is_git_info_exclude("a/.git/info/exclude", false));
}

}  // namespace
}  // namespace editor
