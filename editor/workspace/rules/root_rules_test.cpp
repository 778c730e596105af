#include "editor/workspace/rules/root_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor {
namespace {

// FNV-1a-64 of the lines, each ended by a line feed: the fingerprint's
// definition, written out independently of the rules code.
uint64_t hash_lines(const std::vector<std::string>& lines) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const std::string& line : lines) {
        for (const char c : line + "\n") {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

TEST(RootRules, FingerprintsOfKnownRules) {
    const RootRules empty;
    EXPECT_EQ(empty.fingerprint, 0x60913fcd9baa69f6ull);
    EXPECT_EQ(empty.fingerprint, hash_lines({"zun-rules 1", "ci=1 gi=0 wl=0 ne=0"}));
    EXPECT_EQ(empty.compute_fingerprint(), empty.fingerprint);

    EXPECT_EQ(default_root_rules().fingerprint, 0xc81420be5d6e9492ull);
    EXPECT_EQ(&default_root_rules(), &default_root_rules());

    RulesConfig config;
    config.excludes = {"*.log", "# note", "!keep.log"};
    config.extra_excludes = {{"tmp/"}, {}};
    config.name_globs = {"*.H", "*.cpp"};
    config.no_extension = true;
    config.use_ignore_files = true;
    config.ignore_case = true;
    const RootRules rules(config);
    EXPECT_EQ(rules.fingerprint, 0x385ff88d4d137806ull);
    EXPECT_EQ(rules.fingerprint, hash_lines({"zun-rules 1", "ci=1 gi=1 wl=1 ne=1", "x *.log", "x !keep.log", "w *.cpp",
                                             "w *.h", "ov n=2", "ov0=tmp/"}));
}

TEST(RootRules, FingerprintFollowsExcludeOrderNotGlobOrder) {
    RulesConfig a;
    a.excludes = {"a/", "b/"};
    a.name_globs = {"*.c", "*.h"};
    RulesConfig b = a;
    b.name_globs = {"*.h", "*.c", "*.C"};
    RulesConfig c = a;
    c.excludes = {"b/", "a/"};
    RulesConfig d = a;
    d.ignore_case = false;
    EXPECT_EQ(RootRules(a).fingerprint, RootRules(b).fingerprint);
    EXPECT_NE(RootRules(a).fingerprint, RootRules(c).fingerprint);
    EXPECT_NE(RootRules(a).fingerprint, RootRules(d).fingerprint);
}

TEST(RootRules, ExtraListsAreKeptOnlyWhenOneHoldsAPattern) {
    RulesConfig none;
    none.extra_excludes = {{}, {"# only a comment", ""}};
    const RootRules a(none);
    EXPECT_FALSE(a.extra_lists);
    EXPECT_FALSE(a.base_chain->extra_lists);
    EXPECT_EQ(a.fingerprint, RootRules().fingerprint);

    RulesConfig some;
    some.extra_excludes = {{}, {"*.tmp"}};
    const RootRules b(some);
    ASSERT_TRUE(b.extra_lists);
    EXPECT_EQ(b.extra_lists->size(), 2u);
    EXPECT_EQ(b.base_chain->extra_lists, b.extra_lists);
    EXPECT_EQ(b.fingerprint, hash_lines({"zun-rules 1", "ci=1 gi=0 wl=0 ne=0", "ov n=2", "ov1=*.tmp"}));
}

TEST(RootRules, NameGlobsAreNormalised) {
    RulesConfig config;
    config.name_globs = {" *.CPP ", "*.cpp", "*.h", "\t\v\f\r\n", "src/*.cpp"};
    const RootRules rules(config);
    EXPECT_EQ(rules.name_globs, (std::vector<std::string>{"*.cpp", "*.h"}));
    EXPECT_TRUE(rules.name_filter);
    EXPECT_TRUE(rules.admits_file("Main.CPP"));
    EXPECT_TRUE(rules.admits_file("x.H"));
    EXPECT_FALSE(rules.admits_file("main.c"));
    EXPECT_FALSE(rules.admits_file("Makefile"));

    // Case folding of name globs holds even when the exclude lists match case.
    config.ignore_case = false;
    EXPECT_TRUE(RootRules(config).admits_file("Main.CPP"));
}

struct AdmitCase {
    bool filter;
    std::vector<std::string> globs;
    bool no_extension;
    const char* name;
    bool expected;
};

TEST(RootRules, AdmitsFileTable) {
    const AdmitCase cases[] = {
        {false, {}, false, "anything.bin", true},
        {false, {}, false, "", true},
        {false, {}, true, "README", true},
        {false, {}, true, "a.txt", false},
        {false, {}, true, ".profile", true},
        {false, {}, true, "a.", false},
        {false, {}, true, "", true},
        // A glob holding "/" turns the filter on but is unusable.
        {false, {"src/*.cpp"}, false, "a.cpp", false},
        {false, {"src/*.cpp"}, false, "Makefile", false},
        {false, {"src/*.cpp"}, true, "Makefile", true},
        {false, {"src/*.cpp"}, true, ".profile", true},
        {false, {"src/*.cpp"}, true, "a.cpp", false},
        // The flag alone, with no glob at all.
        {true, {}, false, "a.cpp", false},
        {true, {}, true, "", true},
        {true, {"*.md"}, true, "NOTES", true},
        {true, {"*.md"}, true, "x.MD", true},
        {true, {"\xD0\xB4*"}, false, "\xD0\xB4\xD0\xBE\xD0\xBA.txt", true},
    };
    for (const AdmitCase& c : cases) {
        RulesConfig config;
        config.name_filter = c.filter;
        config.name_globs = c.globs;
        config.no_extension = c.no_extension;
        EXPECT_EQ(RootRules(config).admits_file(c.name), c.expected) << c.name;
    }
}

TEST(RootRules, NoExtension) {
    EXPECT_TRUE(has_no_extension(""));
    EXPECT_TRUE(has_no_extension("."));
    EXPECT_TRUE(has_no_extension(".profile"));
    EXPECT_TRUE(has_no_extension("Makefile"));
    EXPECT_FALSE(has_no_extension("a."));
    EXPECT_FALSE(has_no_extension(".a.b"));
    EXPECT_FALSE(has_no_extension(".."));
}

TEST(RootRules, DefaultExcludes) {
    const RootRules& rules = default_root_rules();
    ASSERT_EQ(rules.excludes.patterns.size(), kDefaultExcludes.size());
    for (const std::string_view line : kDefaultExcludes) {
        std::string folder(line.substr(0, line.size() - 1));
        EXPECT_TRUE(rules.base_chain->is_ignored("x/" + folder, true)) << folder;
        EXPECT_FALSE(rules.base_chain->is_ignored("x/" + folder, false)) << folder;
    }
    EXPECT_TRUE(rules.base_chain->is_ignored("Node_Modules", true));  // case ignored by default
    EXPECT_FALSE(rules.use_ignore_files);
    EXPECT_FALSE(rules.name_filter);
}

}  // namespace
}  // namespace editor
