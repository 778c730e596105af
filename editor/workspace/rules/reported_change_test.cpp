#include "editor/workspace/rules/reported_change.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/workspace/rules/own_files.h"
#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/rules/storable_name.h"

namespace editor {
namespace {

TEST(ReportedChange, UnderTheDefaultRules) {
    struct Case {
        const char* path;
        bool reported;
    };
    const Case cases[] = {
        {"", false},
        {"build.log", true},
        {"node_modules/x/y.js", false},
        {"src/node_modules/y.js", false},
        {"node_modules", true},  // the folder's own change: its last component is not asked
        {"a/.git/info/exclude", false},
        {".git/info/exclude", false},
        {"x/b.zuncidx/seg", false},
        {"b.zuncidx", false},
        {".zun/index-report.txt", false},
        {".zun/.index-report.txt.4f2a.tmp", false},
        {"a/.zun/index-report.txt", false},
        {"index-report.txt", true},
        {"docs/index-report.txt", true},
        {"a/b.zunftab", false},
        {"a/.b.zunftab.1c.tmp", false},
        {"a/b.zunftab.txt", true},
        {".zun/.zunsession", false},
        {"p/.zun/..zunsession.8d1.tmp", false},
        {".zun/recovery", false},
        {".zun/recovery/\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C\xD0\xBC\xD0\xBE.zunrec", false},
        {"p/.zun/recovery/deeper/r", false},
        {".zun/.zunproject", true},
        {".zun/search.json", true},
        {".zunsession", true},           // only inside ".zun"
        {"recovery/r", true},
        {"zun/recovery/r", true},
        {".zun/.zunsession.bak", true},
        {"\xE6\x96\x87/\xD7\xA9.txt", true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_reported_change(c.path), c.reported) << c.path;
}

TEST(ReportedChange, GitInfoExcludeWhenIgnoreFilesAreRead) {
    RulesConfig config;
    config.excludes.assign(kDefaultExcludes.begin(), kDefaultExcludes.end());
    config.use_ignore_files = true;
    const RootRules rules(config);
    EXPECT_TRUE(is_reported_change(".git/info/exclude", rules));
    EXPECT_TRUE(is_reported_change(".GIT/info/exclude", rules));  // case ignored
    EXPECT_FALSE(is_reported_change(".git/config", rules));
    EXPECT_FALSE(is_reported_change("a/.git/info/exclude", rules));
}

TEST(ReportedChange, ExtraListsAndNegationsReachTheFilter) {
    RulesConfig config;
    config.excludes = {"out/", "!out/"};
    config.extra_excludes = {{"gen/"}};
    const RootRules rules(config);
    EXPECT_TRUE(is_reported_change("out/a.o", rules));
    EXPECT_FALSE(is_reported_change("gen/a.c", rules));
    EXPECT_FALSE(is_reported_change("x/gen/a.c", rules));
}

TEST(OwnFiles, Names) {
    EXPECT_TRUE(is_table_file_name("a.zunftab"));
    EXPECT_TRUE(is_table_file_name(".zunftab"));
    EXPECT_TRUE(is_table_file_name(".a.zunftab.123.tmp"));
    EXPECT_FALSE(is_table_file_name("a.zunftab.123.tmp"));  // temporaries start with "."
    EXPECT_FALSE(is_table_file_name(".a.zunftab.123"));
    EXPECT_FALSE(is_table_file_name("zunftab"));
    EXPECT_FALSE(is_table_file_name(""));
    EXPECT_FALSE(is_table_file_name("a.ZUNFTAB"));

    EXPECT_TRUE(is_index_entry("", "x.zuncidx"));
    EXPECT_TRUE(is_index_entry("any", ".zuncidx"));
    EXPECT_TRUE(is_index_entry(".zun", "index-report.txt"));
    EXPECT_TRUE(is_index_entry(".zun", ".index-report.txt.tmp"));
    EXPECT_FALSE(is_index_entry(".zun", ".index-report.txt"));
    EXPECT_FALSE(is_index_entry(".zun", "index-report.txt.tmp"));
    EXPECT_FALSE(is_index_entry("", "index-report.txt"));
    EXPECT_FALSE(is_index_entry("zun", "index-report.txt"));
    EXPECT_FALSE(is_index_entry(".zun", ""));

    struct Case {
        const char* dir;
        const char* name;
        bool own_folder;
        bool own_entry;
    };
    const Case cases[] = {
        {"", "x.zuncidx", true, true},
        {".zun", "recovery", true, true},
        {"", "recovery", false, false},
        {".zun", "Recovery", false, false},
        {".zun", ".zunsession", false, true},
        {".zun", "..zunsession.77.tmp", false, true},
        {".zun", "..zunsession.tmp", false, false},
        {".zun", ".zunsession.77.tmp", false, false},
        {"", ".zunsession", false, false},
        {".zun", "index-report.txt", false, true},
        {".zun", ".zunproject", false, false},
        {".zun", "search.json", false, false},
        {".zun", "a.zunftab", false, false},  // table files are told apart by is_table_file_name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_own_folder(c.dir, c.name), c.own_folder) << c.dir << " " << c.name;
        EXPECT_EQ(is_own_entry(c.dir, c.name), c.own_entry) << c.dir << " " << c.name;
    }
}

TEST(StorableName, Utf8AndForbiddenBytes) {
    struct Case {
        std::string name;
        bool storable;
    };
    const Case cases[] = {
        {"", false},
        {".", false},
        {"..", false},
        {"...", true},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {"\xC3\xA9", true},
        {"\xE6\x96\x87\xE4\xBB\xB6", true},
        {"\xF0\x9F\x98\x80.txt", true},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true},
        {"\xC0\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xC3", false},
        {"a\xE6\x96", false},
        {"\x80", false},
        {"\xFF", false},
        {"\xF4\x8F\xBF\xBF", true},
        {"a\tb\r", true},
    };
    for (const Case& c : cases) EXPECT_EQ(is_storable_name(c.name), c.storable) << c.name;
}

}  // namespace
}  // namespace editor
