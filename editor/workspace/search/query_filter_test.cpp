#include "editor/workspace/search/query_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor {
namespace {

struct FilterCase {
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    bool ignore_case;
    const char* path;
    bool admitted;
};

TEST(QueryFilter, AdmitsTable) {
    const FilterCase cases[] = {
        {{"*.cpp"}, {}, false, "src/a.cpp", true},
        {{"*.cpp"}, {}, false, "src/a.h", false},
        {{}, {}, false, "anything", true},
        {{}, {"build"}, false, "build/x.o", false},
        {{}, {"build"}, false, "src/build/y.cpp", false},
        {{}, {"build"}, false, "build", false},
        {{}, {"build/"}, false, "build/x.o", false},
        {{}, {"build/"}, false, "src/build/y.cpp", false},
        {{}, {"build/"}, false, "build", true},
        {{"src"}, {}, false, "src/a.cpp", true},
        {{"src"}, {}, false, "src", true},
        {{"src"}, {}, false, "lib/a.cpp", false},
        {{}, {"/vendor"}, false, "vendor/lib.c", false},
        {{}, {"/vendor"}, false, "x/vendor/lib.c", true},
        {{}, {"docs/*.md"}, false, "docs/a.md", false},
        {{}, {"docs/*.md"}, false, "docs/sub/b.md", true},
        {{}, {"!keep.txt"}, false, "!keep.txt", false},
        {{}, {"!keep.txt"}, false, "keep.txt", true},
        {{}, {"#tmp"}, false, "#tmp", false},
        {{}, {"#tmp"}, false, "a/#tmp/b", false},
        {{" *.log "}, {}, false, "a.log", true},
        {{"\t*.log\r\n"}, {}, false, "a.txt", false},
        {{"   "}, {}, false, "a.txt", true},
        {{"/"}, {}, false, "a.txt", true},
        {{"/"}, {"*.txt"}, false, "a.txt", false},
        {{"*.CPP"}, {}, true, "a.cpp", true},
        {{"*.CPP"}, {}, false, "a.cpp", false},
        {{"*.cpp", "*.h"}, {"test_*"}, false, "src/test_a.cpp", false},
        {{"*.cpp", "*.h"}, {"test_*"}, false, "src/a.h", true},
        {{"\xE6\x96\x87\xE4\xBB\xB6"}, {}, false, "\xE6\x96\x87\xE4\xBB\xB6/\xD7\xA9.txt", true},
        {{"*.\xD7\xA9\xD7\x9C"}, {}, false, "x/\xD7\x90.\xD7\xA9\xD7\x9C", true},
    };
    for (const FilterCase& c : cases) {
        const QueryFilter filter(c.include, c.exclude, c.ignore_case);
        EXPECT_EQ(filter.admits(c.path), c.admitted) << c.path;
    }
}

TEST(QueryFilter, NormalisedEntriesAndPatterns) {
    const QueryFilter filter({" a ", "", "\t", "#x", "!y", "/"}, {"\x01z"}, true);
    EXPECT_EQ(filter.include(), (std::vector<std::string>{"a", "\\#x", "\\!y", "/"}));
    EXPECT_EQ(filter.include_patterns().size(), 3u);  // "/" gives no pattern
    EXPECT_EQ(filter.exclude(), (std::vector<std::string>{"\x01z"}));  // other control bytes stay
    for (const IgnorePattern& p : filter.include_patterns()) EXPECT_FALSE(p.negated);
}

TEST(QueryFilter, Equality) {
    EXPECT_EQ(QueryFilter({"a", " b"}, {}, true), QueryFilter({"a", "b"}, {}, true));
    EXPECT_FALSE(QueryFilter({"b", "a"}, {}, true) == QueryFilter({"a", "b"}, {}, true));
    EXPECT_FALSE(QueryFilter({"a"}, {}, true) == QueryFilter({"a"}, {}, false));
    EXPECT_FALSE(QueryFilter({"a"}, {}, true) == QueryFilter({}, {"a"}, true));
    EXPECT_EQ(QueryFilter({"/", "x"}, {}, true), QueryFilter({"/", " x "}, {}, true));
}

}  // namespace
}  // namespace editor
