// The built-in file sets merged with the stored ones from "file-sets.json":
// the union behind "source", overrides in any letter case, the user's own
// sets, the look-up order of resolve and the expansion of ids to patterns.
#include <gtest/gtest.h>

#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/rule_files_test_support.h"
#include "qt_printers.h"

namespace {

using namespace zun_app::file_sets;
using zun_app::RuleFile;

class FileSetsTest : public zun_test::RuleFilesTest {
protected:
    void store(const QByteArray& json) {
        put(path(RuleFile::FileSets), json);
        files().read(RuleFile::FileSets);
        ASSERT_FALSE(files().error(RuleFile::FileSets).has_value());
    }
    static BuiltIn built_in(const QString& id) {
        for (const BuiltIn& set : built_ins()) {
            if (set.id == id) return set;
        }
        return {};
    }
};

TEST_F(FileSetsTest, DocumentsHaveNoPatternsUntilTheyAreSet) {
    EXPECT_EQ(resolve(QStringLiteral("documents")), QStringList());
    set_document_patterns({"*.epub", "*.fb2"});
    EXPECT_EQ(resolve(QStringLiteral("Documents")), (QStringList{"*.epub", "*.fb2"}));
    EXPECT_EQ(built_in(QStringLiteral("documents")).patterns, (QStringList{"*.epub", "*.fb2"}));
    set_document_patterns({});
}

TEST_F(FileSetsTest, BuiltInsInMenuOrder) {
    QStringList ids;
    QList<int> groups;
    for (const BuiltIn& set : built_ins()) {
        ids.append(set.id);
        groups.append(set.group);
    }
    EXPECT_EQ(ids, (QStringList{"cpp", "csharp", "python", "js", "java", "go", "rust", "shaders", "unreal", "source",
                                "text", "documents", "config", "build"}));
    EXPECT_EQ(groups, (QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ids, builtin_ids());
    EXPECT_EQ(display_name(built_in(QStringLiteral("js"))), QStringLiteral("JavaScript and TypeScript"));
    EXPECT_EQ(built_in(QStringLiteral("go")).patterns, (QStringList{"*.go", "go.mod", "go.sum"}));
}

TEST_F(FileSetsTest, SourceIsTheUnionOfTheLanguageSets) {
    const QStringList source = built_in(QStringLiteral("source")).patterns;
    EXPECT_EQ(source.size(), 53);
    QStringList languages;
    for (const BuiltIn& set : built_ins()) {
        if (set.group == 0) languages += set.patterns;
    }
    EXPECT_EQ(source, languages);
    EXPECT_TRUE(source.contains(QStringLiteral("*.ini")));
    for (const QString& pattern : built_in(QStringLiteral("config")).patterns) {
        if (pattern != QLatin1String("*.ini")) {
            EXPECT_FALSE(source.contains(pattern)) << pattern.toStdString();
        }
    }
}

TEST_F(FileSetsTest, AnOverrideInCapitalsReplacesTheBuiltInEverywhereButTheTable) {
    store(R"({"Mine": ["*.m"], "CPP": ["*.cc"], "rust": ["*.rs", "*.cc"]})");
    EXPECT_EQ(resolve(QStringLiteral("cpp")), QStringList{"*.cc"});
    EXPECT_EQ(resolve(QStringLiteral("Cpp")), QStringList{"*.cc"});
    const QStringList source = built_in(QStringLiteral("source")).patterns;
    EXPECT_EQ(source.count(QStringLiteral("*.cc")), 1);
    EXPECT_FALSE(source.contains(QStringLiteral("*.hpp")));
    EXPECT_EQ(source.first(), QStringLiteral("*.cc"));
    EXPECT_EQ(source.size(), 53 - 14 + 1 - 2 + 1);
    EXPECT_TRUE(built_in(QStringLiteral("cpp")).patterns.contains(QStringLiteral("*.hpp")));
    EXPECT_EQ(user_sets(), (QList<UserSet>{{"Mine", {"*.m"}}}));
    EXPECT_EQ(overrides(), (QList<UserSet>{{"cpp", {"*.cc"}}, {"rust", {"*.rs", "*.cc"}}}));
    EXPECT_TRUE(is_builtin_id(u"CPP"));
    EXPECT_FALSE(is_builtin_id(u"Mine"));
}

TEST_F(FileSetsTest, NamesDifferingInCaseMergeIntoTheLaterAtTheEarlierPlace) {
    store(R"({"notes": ["*.old"], "Other": ["*.o"], "NOTES": ["*.new"], "日記": ["*.d"]})");
    EXPECT_EQ(user_sets(), (QList<UserSet>{{"NOTES", {"*.new"}}, {"Other", {"*.o"}}, {"日記", {"*.d"}}}));
    for (const char* name : {"notes", "Notes", "NOTES"})
        EXPECT_EQ(resolve(QString::fromLatin1(name)), QStringList{"*.new"});
    // stored_sets keeps both, as the file lists them.
    EXPECT_EQ(files().stored_sets().size(), 4);
}

TEST_F(FileSetsTest, ResolveLooksAtGivenThenStoredThenBuiltIn) {
    store(R"({"Mine": ["*.stored"], "cpp": ["*.override"]})");
    const QList<UserSet> project{{"mine", {"*.project1"}}, {"CPP", {"*.project"}}, {"MINE", {"*.project2"}}};
    struct Case {
        const char* id;
        QList<UserSet> given;
        std::optional<QStringList> patterns;
    };
    const Case cases[] = {
        {"mine", project, QStringList{"*.project2"}},
        {"cpp", project, QStringList{"*.project"}},
        {"mine", {}, QStringList{"*.stored"}},
        {"cpp", {}, QStringList{"*.override"}},
        {"python", project, QStringList{"*.py", "*.pyi", "*.pyw"}},
        {"nothing", project, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(resolve(QString::fromLatin1(c.id), c.given), c.patterns);
    }
}

TEST_F(FileSetsTest, ExpandAndUnknown) {
    store(R"({"logs": ["*.log", "*.txt"]})");
    const QStringList ids{"nope", "logs", "text", "NOPE", "go"};
    EXPECT_EQ(expand(ids, {"*.log", "*.extra"}), (QStringList{"*.log", "*.txt", "*.md", "*.markdown", "*.rst", "*.csv",
                                                              "*.tsv", "*.go", "go.mod", "go.sum", "*.extra"}));
    EXPECT_EQ(unknown(ids), (QStringList{"nope", "NOPE"}));
    EXPECT_EQ(expand({"nope"}, {"*.log"}), QStringList{"*.log"});
    EXPECT_TRUE(unknown({"documents", "source"}).isEmpty());
}

}  // namespace
