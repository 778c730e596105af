// The panel's hits against ripgrep's over a git repository made here: for
// literals in Cyrillic, Hebrew, CJK and emoji, with CR LF line ends and a
// line of 150,000 characters, the file:line pairs and the matches per file
// the panel lists equal `rg --fixed-strings`, with the ignore files
// respected and without them, on a plain walk and through a root the file
// table service knows.
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/rules/search_rule_files.h"
#include "app/settings_themes/settings/settings_store.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/rules/root_rules.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using zun_app::FileTableService;
using zun_app::FindInFilesDock;
using zun_app::SearchResultModel;

constexpr int kWaitMs = 120'000;

// file (relative) → its matching lines (one-based) with the matches on each.
using Hits = std::map<std::string, std::map<int, int>>;

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

bool have_rg_and_git() {
    return QProcess::execute("sh", {"-c", "command -v rg >/dev/null && command -v git >/dev/null"}) == 0;
}

// ripgrep's hits: with `--only-matching` it prints one row per match, the
// path ended by a NUL (`--null`), then the line number.
Hits rg_hits(const fs::path& root, const std::string& literal, bool respect_ignore_files, bool match_case) {
    QStringList args{"--hidden", "--null", "-n", "--only-matching", "--fixed-strings", "--no-ignore-global",
                     "--no-ignore-parent", "--no-config"};
    if (!respect_ignore_files) args << "--no-ignore";
    if (!match_case) args << "--ignore-case";
    for (const QString& exclude : zun_app::factory_excludes()) args << "-g" << "!" + exclude;
    args << "-e" << QString::fromStdString(literal) << ".";
    QProcess rg;
    rg.setWorkingDirectory(q(root));
    rg.start("rg", args);
    EXPECT_TRUE(rg.waitForFinished(kWaitMs));
    const QByteArray out = rg.readAllStandardOutput();
    Hits hits;
    for (const QByteArray& row : out.split('\n')) {
        const qsizetype nul = row.indexOf('\0');
        if (nul < 0) continue;
        std::string path = row.left(nul).toStdString();
        if (path.rfind("./", 0) == 0) path.erase(0, 2);
        const QByteArray rest = row.mid(nul + 1);
        ++hits[path][rest.left(rest.indexOf(':')).toInt()];
    }
    return hits;
}

// The panel's hits: every file row with its line rows and their matches.
Hits panel_hits(const FindInFilesDock& panel, const QString& root) {
    const zun_app::SearchResultStore& store = panel.result_model()->store();
    Hits hits;
    for (int32_t file = 0; file < store.file_count(); ++file) {
        const std::string path = store.file(file).path.mid(root.size() + 1).toStdString();
        for (int32_t line = 0; line < store.line_count(file); ++line) {
            hits[path][int(store.line0(file, line)) + 1] += int(store.matches(file, line).size());
        }
    }
    return hits;
}

std::string describe(const Hits& hits) {
    std::string out;
    for (const auto& [path, lines] : hits) {
        for (const auto& [line, count] : lines) out += path + ":" + std::to_string(line) + "×" + std::to_string(count) + " ";
    }
    return out;
}

struct Query {
    std::string literal;
    bool match_case;
    bool found;  // ripgrep finds it somewhere (else the comparison would prove little)
};

const std::vector<Query> kQueries = {
    {"ключ", true, true},        {"КЛЮЧ", false, true},   {"漢字", true, true},
    {"🔑", true, true},          {"שלום", true, true},    {"key", false, true},
    {"key", true, true},         {"ignored by", true, false}, {"ключ и", true, true},
    {"absent-литерал", true, false},
};

class FindInFilesOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_rg_and_git()) GTEST_SKIP() << "ripgrep or git is not installed";
        root = q(dir.path());
        const std::string long_line = std::string(75'000, 'x') + "ключ" + std::string(75'000, 'y') + "漢字\n";
        const std::vector<std::pair<std::string, std::string>> files = {
            {"notes.txt", "первая строка\nключ и ещё ключ\nКЛЮЧ в верхнем регистре\nKey and key\n"},
            {"crlf.txt", "שלום ключ\r\nשלום עולם\r\n漢字かな漢字\r\n🔑 ключ 🔑🔑\r\n"},
            {"深い/階層/長い.md", "前書き\n" + long_line + "終わり 🔑\n"},
            {"rtl/عربي.txt", "مرحبا ключ\nשלום שלום שלום\n"},
            {".hidden/inside.txt", "ключ hidden\n"},
            {"logs/app.log", "ключ in a log the ignore file names\n"},
            {"ignored/deep/x.txt", "漢字 ignored by the folder rule\n"},
            {"build/out.txt", "ключ in a build folder\n"},
            {"node_modules/pkg/index.js", "// 🔑 ключ\n"},
            {"src/no_newline.c", "int ключ = 1; /* 漢字 */"},
            {".gitignore", "*.log\nignored/\n"},
        };
        for (const auto& [name, text] : files) {
            fs::create_directories(dir.path(name).parent_path());
            dir.write(name, text);
        }
        ASSERT_EQ(QProcess::execute("git", {"init", "-q", root}), 0);
        zun_app::SettingsStore::instance().setValue("settings/search/autoScope", false);
        panel = std::make_unique<FindInFilesDock>(plugins);
        panel->set_services(&tables, &indexes);
        panel->set_folders(root, {root}, {}, QString(), QString());
    }
    void TearDown() override { panel.reset(); }

    std::shared_ptr<const editor::RootRules> rules(bool respect_ignore_files) const {
        editor::RulesConfig config;
        for (const QString& exclude : zun_app::factory_excludes()) config.excludes.push_back(exclude.toStdString());
        config.use_ignore_files = respect_ignore_files;
        return std::make_shared<const editor::RootRules>(config);
    }
    void search(const std::string& literal, bool match_case) {
        auto* toggle = panel->findChildren<QToolButton*>("findToggle").at(0);
        panel->query_field()->clear();
        toggle->setChecked(match_case);
        panel->query_field()->setText(QString::fromStdString(literal));
        panel->start_search();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->running(); }, kWaitMs));
        panel->result_model()->flush();
    }

    // Every query through the panel against ripgrep over the same rules.
    void compare_every_query(bool respect_ignore_files) {
        for (const Query& query : kQueries) {
            search(query.literal, query.match_case);
            const Hits theirs = rg_hits(dir.path(), query.literal, respect_ignore_files, query.match_case);
            if (query.found) EXPECT_FALSE(theirs.empty()) << query.literal;
            EXPECT_EQ(describe(panel_hits(*panel, root)), describe(theirs))
                << query.literal << (query.match_case ? " (case)" : " (any case)")
                << (respect_ignore_files ? " with" : " without") << " the ignore files";
        }
    }

    ScratchDir dir;
    QString root;
    editor::PluginManager plugins;
    FileTableService tables;
    zun_app::ContentIndexService indexes{tables};
    std::unique_ptr<FindInFilesDock> panel;
};

TEST_F(FindInFilesOracle, APlainWalkListsRipgrepsLinesAndMatches) {
    for (const bool respect : {true, false}) {
        panel->set_fallback_rules({{root, rules(respect)}});
        compare_every_query(respect);
    }
}

TEST_F(FindInFilesOracle, ARegisteredRootListsRipgrepsLinesAndMatches) {
    const QObject owner;
    for (const bool respect : {true, false}) {
        tables.set_roots(&owner, {FileTableService::Root{root, QString(), rules(respect)}});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return tables.snapshot(root).table != nullptr && tables.is_watched(root) && !tables.is_reconciling(root) &&
                       tables.rules(root) != nullptr && tables.rules(root)->use_ignore_files == respect;
            },
            kWaitMs));
        compare_every_query(respect);
    }
    tables.set_roots(&owner, {});
}

}  // namespace
