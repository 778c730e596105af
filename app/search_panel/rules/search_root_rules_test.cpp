// The rules of a search root from real rule files: the global excludes, the
// .gitignore setting and the "search.json" of every project sharing the
// root; the fingerprint that tells the file table service to rescan; the
// lock-chip summaries; and a scan under a project's rules against git's own
// listing of the same tree.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/projects/project/project_file.h"
#include "app/search_panel/rules/file_sets.h"
#include "app/search_panel/rules/project_rule.h"
#include "app/search_panel/rules/project_search.h"
#include "app/search_panel/rules/rule_file_readers.h"
#include "app/search_panel/rules/rule_files_test_support.h"
#include "app/search_panel/rules/search_root_rules.h"
#include "app/settings_themes/settings/settings_store.h"
#include "editor/workspace/scan/scan_tree.h"
#include "qt_printers.h"
#include "tests/support/git_sandbox.h"
#include "tests/support/scratch_dir.h"

namespace {

using zun_app::ProjectRule;
using zun_app::SettingsStore;
using Lines = std::vector<std::string>;

constexpr char kGitignoreKey[] = "settings/search/useGitignore";

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

class SearchRootRulesTest : public zun_test::RuleFilesTest {
protected:
    void SetUp() override {
        RuleFilesTest::SetUp();
        SettingsStore::instance().reset_key(QString::fromLatin1(kGitignoreKey));
    }
    void TearDown() override { SettingsStore::instance().reset_key(QString::fromLatin1(kGitignoreKey)); }

    static void set_gitignore(bool on) { SettingsStore::instance().setValue(QString::fromLatin1(kGitignoreKey), on); }

    // A project in its own folder under the scratch folder, named `name`,
    // with `search_json` as its rules file (none when empty).
    QString project(const QString& name, const QByteArray& search_json = {}) {
        const QString folder = qpath(dir_.path()) + QLatin1Char('/') + name;
        const QString file = zun_app::project::project_file_in(folder);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(zun_app::project::create(file, folder).ok());
        EXPECT_TRUE(zun_app::project::set_name(file, name + QStringLiteral(" project")).ok());
        if (!search_json.isEmpty()) write_rules(file, search_json);
        return file;
    }
    static void write_rules(const QString& project_file, const QByteArray& bytes) {
        put(zun_app::project_search::path_for(project_file), bytes);
    }
    static Lines cpp_patterns() {
        Lines lines;
        const QStringList patterns = zun_app::file_sets::resolve(QStringLiteral("cpp")).value();
        for (const QString& pattern : patterns) {
            lines.push_back(pattern.toStdString());
        }
        return lines;
    }

    ScratchDir dir_;
};

TEST_F(SearchRootRulesTest, FreeFolderTakesTheGlobalExcludesAndTheSetting) {
    for (const bool setting : {true, false}) {
        set_gitignore(setting);
        const editor::RulesConfig config = zun_app::rules_config_for({});
        EXPECT_EQ(config.excludes.size(), editor::kDefaultExcludes.size());
        EXPECT_EQ(config.excludes.front(), ".git/");
        EXPECT_TRUE(config.extra_excludes.empty());
        EXPECT_FALSE(config.name_filter);
        EXPECT_EQ(config.use_ignore_files, setting);
        EXPECT_TRUE(config.ignore_case);
    }
    // Blank lines go; comments and spaces inside lines reach the engine.
    ASSERT_TRUE(files().write_excludes({"# generated", "", "   ", "out dir/", "  lead/", "日本語/", "שלום.txt"}));
    EXPECT_EQ(zun_app::rules_config_for({}).excludes, (Lines{"# generated", "out dir/", "  lead/", "日本語/", "שלום.txt"}));
    ASSERT_TRUE(files().write_excludes({}));
    EXPECT_TRUE(zun_app::rules_config_for({}).excludes.empty());
}

TEST_F(SearchRootRulesTest, ProjectsSharingARoot) {
    struct Case {
        const char* name;
        bool setting;
        QList<QByteArray> projects;  // search.json of each project, in name order; empty: none
        Lines only;                  // expected name globs when the filter is on
        bool name_filter;
        bool no_extension;
        bool use_ignore_files;
        std::vector<Lines> extra;
    };
    const Case cases[] = {
        {"two restricted projects: the C++ set, then *.md",
         true,
         {R"({"only": {"sets": ["cpp"]}, "exclude": ["a/"]})", R"({"only": {"patterns": ["*.md"]}})"},
         [] {
             Lines lines = cpp_patterns();
             lines.push_back("*.md");
             return lines;
         }(),
         true,
         false,
         true,
         {{"a/"}, {}}},
        {"restricted and unrestricted: no only rules, both exclude lists",
         true,
         {R"({"only": {"patterns": ["*.md"]}, "exclude": ["a/", "  "]})", R"({"exclude": ["b/", "# c"]})"},
         {},
         false,
         false,
         true,
         {{"a/"}, {"b/", "# c"}}},
        {"setting off, one project unset and one on", false, {"{}", R"({"useGitignore": true})"}, {}, false, false,
         true, {{}, {}}},
        {"setting off, both unset", false, {"{}", R"({"useGitignore": null})"}, {}, false, false, false, {{}, {}}},
        {"setting on, both off", true, {R"({"useGitignore": false})", R"({"useGitignore": false})"}, {}, false, false,
         false, {{}, {}}},
        {"setting on, one off and one unset", true, {R"({"useGitignore": false})", ""}, {}, false, false, true,
         {{}, {}}},
        {"noExtension alone", true, {R"({"only": {"noExtension": true}})"}, {}, true, true, true, {{}}},
        {"noExtension of any restricted project",
         true,
         {R"({"only": {"patterns": ["*.txt"]}})", R"({"only": {"patterns": ["*.txt"], "noExtension": true}})"},
         {"*.txt", "*.txt"},
         true,
         true,
         true,
         {{}, {}}},
        {"an unknown set gives nothing, own sets resolve",
         true,
         {R"({"only": {"sets": ["nope", "mine", "CPP"]}, "fileSets": {"mine": ["*.mine", "*.cc"]}})"},
         [] {
             Lines lines{"*.mine", "*.cc"};
             for (const std::string& pattern : cpp_patterns()) {
                 if (pattern != "*.cc") lines.push_back(pattern);
             }
             return lines;
         }(),
         true,
         false,
         true,
         {{}}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_gitignore(c.setting);
        QStringList project_files;
        for (qsizetype i = 0; i < c.projects.size(); ++i) {
            project_files.append(project(QStringLiteral("r%1-%2").arg(round).arg(i), c.projects[i]));
        }
        ++round;
        // Given in reverse and with a repeat: the projects count once each, in order.
        QStringList given(project_files.crbegin(), project_files.crend());
        given.append(project_files.first());
        const editor::RulesConfig config = zun_app::rules_config_for(given);
        EXPECT_EQ(config.name_filter, c.name_filter);
        EXPECT_EQ(config.name_globs, c.only);
        EXPECT_EQ(config.no_extension, c.no_extension);
        EXPECT_EQ(config.use_ignore_files, c.use_ignore_files);
        EXPECT_EQ(config.extra_excludes, c.extra);
    }
}

TEST_F(SearchRootRulesTest, BrokenRulesKeepTheLastGoodOnes) {
    const QString file = project(QStringLiteral("broken"), R"({"exclude": ["kept/"], "only": {"patterns": ["*.md"]}})");
    EXPECT_EQ(zun_app::rules_config_for({file}).extra_excludes, std::vector<Lines>{{"kept/"}});
    write_rules(file, "{\n\n\n\n\n\n  \"exclude\" [\"lost/\"]\n}\n");
    const editor::RulesConfig config = zun_app::rules_config_for({file});
    EXPECT_EQ(config.extra_excludes, std::vector<Lines>{{"kept/"}});
    EXPECT_EQ(config.name_globs, Lines{"*.md"});
    const QList<ProjectRule> rules = zun_app::project_rules_for({file});
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].error, QStringLiteral("search.json:7 could not be read"));
    EXPECT_EQ(rules[0].patterns, QStringList{"*.md"});
    EXPECT_TRUE(rules[0].restricted);
}

// The fingerprint binds stored tables to the rules: it moves with one
// exclude line, and not with what leaves the rules as they are.
TEST_F(SearchRootRulesTest, FingerprintMovesWithTheRulesOnly) {
    const QString file = project(QStringLiteral("print"), R"({"exclude": ["a/", "b/"]})");
    const uint64_t first = zun_app::root_rules_for({file})->fingerprint;
    EXPECT_EQ(zun_app::root_rules_for({file})->fingerprint, first);
    write_rules(file, "{\n  \"exclude\": [\"a/\", \"   \", \"b/\"],\n  \"unknown\": 1\n}\n");
    EXPECT_EQ(zun_app::root_rules_for({file})->fingerprint, first);
    write_rules(file, R"({"exclude": ["a/", "c/"]})");
    const uint64_t changed = zun_app::root_rules_for({file})->fingerprint;
    EXPECT_NE(changed, first);
    ASSERT_TRUE(files().write_excludes({".git/", "extra/"}));
    EXPECT_NE(zun_app::root_rules_for({file})->fingerprint, changed);
}

TEST_F(SearchRootRulesTest, LockChipSummaries) {
    const QString restricted = project(
        QStringLiteral("b-restricted"),
        R"({"only": {"sets": ["CPP", "mine", "nope", "mine"], "patterns": [" *.md "], "noExtension": true},
            "fileSets": {"mine": ["*.mine"]}})");
    const QString open = project(QStringLiteral("a-open"), R"({"exclude": ["x/"]})");
    const QString oversize = project(QStringLiteral("c-oversize"));
    put(zun_app::project_search::path_for(oversize), QByteArray(zun_app::rule_files::kMaxBytes + 1, ' '));
    const QString unnamed = project(QStringLiteral("d-damaged"));
    put(unnamed, "not json");

    const QList<ProjectRule> rules = zun_app::project_rules_for({restricted, oversize, open, restricted, unnamed});
    ASSERT_EQ(rules.size(), 4);
    const QString cpp_label = zun_app::file_sets::display_name(
        zun_app::file_sets::built_ins()[zun_app::file_sets::builtin_index(QStringLiteral("cpp"))]);

    EXPECT_EQ(rules[0], (ProjectRule{"a-open project", open, {}, {}, false, {}, {}, false}));
    EXPECT_EQ(rules[1], (ProjectRule{"b-restricted project", restricted, {cpp_label, "mine", "mine"}, {"*.md"}, true,
                                     {"nope"}, {}, true}));
    EXPECT_EQ(rules[2], (ProjectRule{"c-oversize project", oversize, {}, {}, false, {},
                                     "search.json could not be read: The file is larger than 1 MB", false}));
    // A project file that does not read still names its chip, by its folder.
    EXPECT_EQ(rules[3].project_name, QStringLiteral("d-damaged"));
    EXPECT_TRUE(rules[3].error.isEmpty());
}

TEST_F(SearchRootRulesTest, MergedProjectFilesAreSortedOnce) {
    EXPECT_EQ(zun_app::merge_project_files({"/b/.zun/.zunproject", "/a/.zun/.zunproject", "/B/.zun/.zunproject"},
                                           {"/a/.zun/.zunproject", "/c/.zun/.zunproject"}),
              (QStringList{"/B/.zun/.zunproject", "/a/.zun/.zunproject", "/b/.zun/.zunproject", "/c/.zun/.zunproject"}));
    EXPECT_TRUE(zun_app::merge_project_files({}, {}).isEmpty());
}

// A scan of a project's folder under its root rules lists what git lists
// with the same exclude lines in .git/info/exclude, letter case folded on
// both sides (the rules fold case in exclude lists).
TEST_F(SearchRootRulesTest, ScanUnderProjectRulesMatchesGit) {
    if (!GitSandbox::git_available()) GTEST_SKIP() << "git is not installed";
    GitSandbox repo;
    const QStringList global = {".git/", "build/", "*.LOG", "!keep.log", "# note", "", "tmp*/"};
    ASSERT_TRUE(files().write_excludes(global));
    const QString folder = qpath(repo.root());
    const QString file = zun_app::project::project_file_in(folder);
    ASSERT_TRUE(zun_app::project::create(file, folder).ok());
    const QByteArray search_json = R"({"exclude": ["/docs/*.md", "Вывод/", "src/**/gen", "  ", "\\#hash", "名前 "],
                                       "useGitignore": true})";
    write_rules(file, search_json);

    const std::vector<std::string> names = {
        "a.log",          "keep.log",        "KEEP.log",         "build/x.c",      "Build/y.c",    "tmp1/t.txt",
        "TMP2/t.txt",     "docs/a.md",       "docs/sub/b.md",    "docs/c.txt",     "вывод/r.txt",  "Вывод/r.txt",
        "src/x/gen/g.c",  "src/gen/h.c",     "src/genx/k.c",     "#hash",          "名前 ",         "名前",
        "שלום/קובץ.txt",  "😀/face.md",       "plain",            "sub/.gitignore", "sub/z.tmp",    "sub/z.txt",
        "CRLF/file.txt"};
    for (const std::string& name : names) repo.file(name, "text\r\n");
    repo.file("sub/.gitignore", "*.tmp\n");

    QStringList exclude_lines = global;
    for (const QString& line : zun_app::project_search::load(file).rules.exclude) exclude_lines.append(line);
    const std::filesystem::path info = repo.root() / ".git" / "info" / "exclude";
    std::filesystem::create_directories(info.parent_path());
    ScratchDir::write_to(info, (exclude_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
    int status = -1;
    const std::vector<std::string> listed = GitSandbox::split_nul(
        repo.run("-c core.ignorecase=true ls-files --cached --others --exclude-standard -z", "", &status));
    ASSERT_EQ(status, 0);
    const std::set<std::string> by_git(listed.begin(), listed.end());
    // The scan reads .git/info/exclude as well; only the rules may bring the lines in.
    ScratchDir::write_to(info, "");

    const std::shared_ptr<const editor::RootRules> rules = zun_app::root_rules_for({file});
    editor::ScanProgress progress;
    const std::atomic<bool> cancel{false};
    const editor::ScanResult scanned = editor::scan_tree(repo.root(), *rules, nullptr, 0, progress, cancel);
    ASSERT_EQ(scanned.status, editor::kScanDone) << scanned.error;
    std::set<std::string> by_scan;
    const editor::FileTable& table = *scanned.table;
    for (size_t i = 0; i < table.file_count(); ++i) {
        const std::string& dir = table.dir_paths[table.data.file_dir[i]];
        by_scan.insert(dir.empty() ? std::string(table.file_name(i)) : dir + "/" + std::string(table.file_name(i)));
    }
    EXPECT_EQ(by_scan, by_git);
    // The rules did exclude something of each kind.
    for (const char* gone : {"a.log", "Build/y.c", "TMP2/t.txt", "docs/a.md", "Вывод/r.txt", "src/x/gen/g.c",
                             "#hash", "sub/z.tmp"}) {
        EXPECT_EQ(by_git.count(gone), 0u) << gone;
    }
    // Folding is ASCII only, as git's: "вывод" is not "Вывод".
    for (const char* kept : {"keep.log", "KEEP.log", "docs/sub/b.md", "вывод/r.txt", ".zun/search.json"}) {
        EXPECT_EQ(by_git.count(kept), 1u) << kept;
    }
}

}  // namespace
