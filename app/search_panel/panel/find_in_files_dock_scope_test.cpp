// The panel's scope, filter and lock chips, and its search road over real
// folders: what is offered and searched, how chips edit the filter, which
// locks show, and how runs, stops and late reports of older runs end up in
// the list and the status.
#include "app/search_panel/panel/find_in_files_dock.h"

#include <QAction>
#include <QCoreApplication>
#include <QTranslator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/projects/services/content_index_service.h"
#include "app/projects/services/file_table_service.h"
#include "app/search_panel/chips/search_token.h"
#include "app/search_panel/history/search_history_store.h"
#include "app/search_panel/panel/search_strip.h"
#include "app/search_panel/results/search_result_model.h"
#include "app/search_panel/worker/find_in_files_worker.h"
#include "app/settings_themes/settings/settings_store.h"
#include "editor/plugins/plugin_manager.h"
#include "editor/workspace/search/query_filter.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using zun_app::FilterSetGroups;
using zun_app::FilterSetItem;
using zun_app::FindInFilesDock;
using zun_app::MatchedFile;
using zun_app::ProjectRule;
using zun_app::SearchFilter;
using zun_app::SearchResultModel;
using zun_app::SettingsStore;
using Scope = FindInFilesDock::SearchScope;

constexpr int kWaitMs = 120'000;
const QString kAutoScope = QStringLiteral("settings/search/autoScope");

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

TEST(FindInFilesScope, OffersScopesByHowManyFoldersTheProjectHolds) {
    const QStringList a{"/w/a"}, ab{"/w/a", "/w/b"}, abc{"/w/a", "/w/b", "/w/c"};
    struct Case {
        QStringList project, all;
        QList<Scope> offered;
    };
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{}, a, {}},
        {a, a, {}},
        {{}, ab, {Scope::Folder, Scope::All}},
        {ab, ab, {Scope::Folder, Scope::Project}},
        {a, ab, {Scope::Folder, Scope::Project, Scope::All}},
        {a, abc, {Scope::Folder, Scope::Project, Scope::All}},
        {ab, abc, {Scope::Folder, Scope::Project, Scope::All}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindInFilesDock::offered_scopes(c.project, c.all), c.offered) << c.project.join(',').toStdString()
                                                                                << " / " << c.all.join(',').toStdString();
    }
}

TEST(FindInFilesScope, TargetsOfEachScopeFallBackToFolderAndToAllFolders) {
    const QStringList all{"/w/a", "/w/b", "/w/c"};
    struct Case {
        Scope scope;
        QString active;
        QStringList project;
        QStringList targets;
    };
    const std::vector<Case> cases = {
        {Scope::Folder, "/w/b", {"/w/a"}, {"/w/b"}},
        {Scope::Folder, "", {"/w/a"}, all},
        {Scope::Project, "/w/b", {"/w/a", "/w/c"}, {"/w/a", "/w/c"}},
        {Scope::Project, "/w/b", {}, {"/w/b"}},
        {Scope::Project, "", {}, all},
        {Scope::All, "/w/b", {"/w/a"}, all},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindInFilesDock::search_targets(c.scope, c.active, c.project, all), c.targets)
            << int(c.scope) << " " << c.active.toStdString();
    }
}

class FindInFilesPanel : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore::instance().setValue(kAutoScope, false);
        panel = std::make_unique<FindInFilesDock>(plugins);
        panel->set_services(&tables, &indexes);
    }
    void TearDown() override {
        panel.reset();
        SettingsStore::instance().setValue(kAutoScope, false);
    }
    QStringList menu_texts() const {
        QStringList texts;
        for (const QAction* action : panel->scope_menu()->actions()) texts << action->text();
        return texts;
    }
    QStringList chip_labels() const {
        QStringList labels;
        for (const zun_app::SearchToken* chip : panel->filter_chips()) labels << chip->label();
        return labels;
    }
    // Starts a search for `query` over `folder` and waits for its finish.
    void search(const QString& query) {
        panel->query_field()->setText(query);
        QSignalSpy finished(panel->worker(), &zun_app::FindInFilesWorker::scanFinished);
        panel->start_search();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->running(); }, kWaitMs));
    }

    editor::PluginManager plugins;
    zun_app::FileTableService tables;
    zun_app::ContentIndexService indexes{tables};
    std::unique_ptr<FindInFilesDock> panel;
};

TEST_F(FindInFilesPanel, ScopeMenuAndChipShowOutsideNamesAsWrittenAndFollowTheProject) {
    const QStringList all{"/w/R&D", "/w/<b>x<i>", "/w/c"};
    panel->set_folders("/w/<b>x<i>", all, {"/w/R&D"}, "R&D", "/w/R&D/.zun/.zunproject");
    EXPECT_EQ(menu_texts(), QStringList({"WHERE TO SEARCH", "Folder \"<b>x<i>\"", "Project \"R&&D\"", "All folders"}));
    EXPECT_TRUE(panel->scope_chip()->has_menu());
    EXPECT_FALSE(panel->scope_chip()->isHidden());
    EXPECT_EQ(panel->scope_chip()->label(), "Folder <b>x<i>");

    panel->choose_scope(Scope::Project);
    EXPECT_EQ(panel->current_targets(), QStringList({"/w/R&D"}));
    EXPECT_TRUE(panel->scope_chip()->label().startsWith("R&D · ")) << panel->scope_chip()->label().toStdString();
    for (const QAction* action : panel->scope_menu()->actions()) {
        if (action->data().isValid()) EXPECT_EQ(action->isChecked(), action->data().toInt() == int(Scope::Project));
    }

    // The project closes: Project is no longer offered and the scope drops back.
    panel->set_folders("/w/c", all, {}, QString(), QString());
    EXPECT_EQ(panel->scope(), Scope::Folder);
    EXPECT_EQ(menu_texts(), QStringList({"WHERE TO SEARCH", "Folder \"c\"", "All folders"}));

    // One folder: no menu, and a search covers that folder.
    panel->set_folders("/w/c", {"/w/c"}, {}, QString(), QString());
    EXPECT_FALSE(panel->scope_chip()->has_menu());
    EXPECT_TRUE(panel->scope_menu()->actions().isEmpty());
    EXPECT_EQ(panel->current_targets(), QStringList({"/w/c"}));
}

TEST_F(FindInFilesPanel, AutomaticScopePicksTheProjectOnlyWhenTheContextChanges) {
    const QStringList all{"/w/a", "/w/b"};
    SettingsStore::instance().setValue(kAutoScope, true);
    panel->set_folders("/w/a", all, all, "Проект", "/w/a/.zun/.zunproject");
    EXPECT_EQ(panel->scope(), Scope::Project);
    panel->choose_scope(Scope::Folder);
    // Same active folder and project file: the scope stays as chosen.
    panel->set_folders("/w/a", all, all, "Проект", "/w/a/.zun/.zunproject");
    EXPECT_EQ(panel->scope(), Scope::Folder);
    panel->set_folders("/w/b", all, all, "Проект", "/w/a/.zun/.zunproject");
    EXPECT_EQ(panel->scope(), Scope::Project);

    SettingsStore::instance().setValue(kAutoScope, false);
    panel->choose_scope(Scope::Folder);
    panel->set_folders("/w/a", all, all, "Проект", "/w/a/.zun/.zunproject");
    EXPECT_EQ(panel->scope(), Scope::Folder);
    // Switching the setting on picks at once.
    SettingsStore::instance().setValue(kAutoScope, true);
    EXPECT_EQ(panel->scope(), Scope::Project);
}

TEST_F(FindInFilesPanel, ASetCyclesThroughIncludedExcludedAndUnusedRebuildingItsChip) {
    FilterSetGroups groups;
    groups.languages = {FilterSetItem{"cpp", "C & C++", {"*.cpp", "*.h"}}};
    panel->set_filter_sets(groups);
    panel->cycle_set("cpp");
    EXPECT_EQ(panel->filter().included_sets, QStringList({"cpp"}));
    EXPECT_EQ(chip_labels(), QStringList({"C & C++"}));
    panel->cycle_set("cpp");
    EXPECT_EQ(panel->filter().excluded_sets, QStringList({"cpp"}));
    EXPECT_TRUE(panel->filter().included_sets.isEmpty());
    EXPECT_EQ(chip_labels(), QStringList({"!C & C++"}));
    panel->cycle_set("cpp");
    EXPECT_EQ(panel->filter(), SearchFilter());
    EXPECT_TRUE(chip_labels().isEmpty());
    // A set no group knows shows its raw name.
    panel->cycle_set("日本語");
    EXPECT_EQ(chip_labels(), QStringList({"日本語"}));
}

TEST_F(FindInFilesPanel, TypedPatternsGoToTheirListOnceAndBadOnesStayInTheField) {
    panel->open_filter_field();
    struct Case {
        QString typed;
        QStringList included, excluded;
        QString left;  // what the field holds afterwards
    };
    const std::vector<Case> cases = {
        {"  !*.h ", {}, {"*.h"}, ""},
        {" ! ", {}, {"*.h"}, " ! "},
        {"!*.h", {}, {"*.h"}, "!*.h"},
        {"src/**", {"src/**"}, {"*.h"}, ""},
        {"  ", {"src/**"}, {"*.h"}, "  "},
        {"מסמכים/*.txt", {"src/**", "מסמכים/*.txt"}, {"*.h"}, ""},
    };
    for (const Case& c : cases) {
        panel->filter_field()->setText(c.typed);
        panel->add_typed_pattern();
        EXPECT_EQ(panel->filter().included_patterns, c.included) << c.typed.toStdString();
        EXPECT_EQ(panel->filter().excluded_patterns, c.excluded) << c.typed.toStdString();
        EXPECT_EQ(panel->filter_field()->text(), c.left) << c.typed.toStdString();
    }
    EXPECT_EQ(chip_labels(), QStringList({"src/**", "מסמכים/*.txt", "!*.h"}));
    // The open field, not the add chip, ends the row.
    QLayout* row = panel->filter_field()->parentWidget()->layout();
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), panel->filter_field());
    panel->close_filter_field();
    EXPECT_TRUE(panel->filter_field()->isHidden());
    EXPECT_EQ(row->itemAt(row->count() - 1)->widget(), panel->add_chip());

    // A chip's click removes every equal entry.
    SearchFilter twice;
    twice.included_patterns = {"*.md", "*.md"};
    panel->set_filter(twice);
    ASSERT_EQ(panel->filter_chips().size(), 2);
    panel->filter_chips().first()->click();
    EXPECT_TRUE(panel->filter().included_patterns.isEmpty());
}

TEST_F(FindInFilesPanel, TheEngineFilterOfARootFollowsSetsPatternsAndTheResolver) {
    struct Case {
        SearchFilter filter;
        bool resolver;  // resolves "cpp" under /w/a only
        QString root;
        bool admits_nothing;
        std::vector<std::string> include, exclude;  // empty both: no filter
    };
    const std::vector<Case> cases = {
        {{}, true, "/w/a", false, {}, {}},
        {{{}, {}, {}, {"*.log"}}, false, "/w/a", false, {}, {"*.log"}},
        {{{"cpp"}, {}, {}, {}}, false, "/w/a", true, {}, {}},
        {{{"cpp"}, {"*.txt"}, {}, {}}, false, "/w/a", false, {"*.txt"}, {}},
        {{{"cpp"}, {}, {}, {}}, true, "/w/a", false, {"*.cpp", "*.h"}, {}},
        {{{"cpp"}, {}, {}, {}}, true, "/w/b", true, {}, {}},
        {{{}, {"*.md"}, {"cpp"}, {"!x"}}, true, "/w/a", false, {"*.md"}, {"*.cpp", "*.h", "!x"}},
        {{{}, {}, {"cpp"}, {}}, true, "/w/b", false, {}, {}},
    };
    for (const Case& c : cases) {
        panel->set_set_resolver(c.resolver ? FindInFilesDock::SetResolver([](const QString& root, const QStringList& sets) {
            return root == "/w/a" && sets.contains("cpp") ? QStringList({"*.cpp", "*.h"}) : QStringList();
        })
                                           : FindInFilesDock::SetResolver());
        panel->set_filter(c.filter);
        EXPECT_EQ(panel->filter_admits_nothing(c.root), c.admits_nothing) << c.root.toStdString();
        const auto made = panel->filter_for(c.root);
        if (c.include.empty() && c.exclude.empty()) {
            EXPECT_EQ(made, nullptr) << c.root.toStdString();
        } else {
            ASSERT_NE(made, nullptr) << c.root.toStdString();
            EXPECT_EQ(made->include().size(), c.include.size());
            EXPECT_EQ(made->exclude().size(), c.exclude.size());
        }
    }
}

TEST_F(FindInFilesPanel, LocksShowRestrictingProjectsOnceAndUnreadRulesBesideFreeOnes) {
    const ProjectRule cad{"R&D", "/p/rd", {"C++", "Shaders"}, {"*.ush"}, false, {}, QString(), true};
    const ProjectRule web{"<b>web</b>", "/p/web", {}, {}, true, {}, QString(), true};
    const ProjectRule free_read{"free", "/p/free", {}, {}, false, {}, QString(), false};
    const ProjectRule free_broken{"сломан", "/p/broken", {}, {}, false, {}, "search.json:3 could not be read", false};
    panel->set_project_rules({{"/w/a", {cad}}, {"/w/b", {cad, web}}, {"/w/c", {cad, free_read, free_broken}}});
    struct Case {
        QStringList targets;
        QStringList shown;  // project files
    };
    const std::vector<Case> cases = {
        {{"/w/a"}, {"/p/rd"}},
        {{"/w/a", "/w/b"}, {"/p/rd", "/p/web"}},
        {{"/w/c"}, {"/p/broken"}},
        {{"/w/c", "/w/a"}, {"/p/broken", "/p/rd"}},
        {{"/w/none"}, {}},
    };
    for (const Case& c : cases) {
        QStringList shown;
        for (const ProjectRule& rule : panel->shown_locks(c.targets)) shown << rule.project_file;
        EXPECT_EQ(shown, c.shown) << c.targets.join(',').toStdString();
    }
    EXPECT_TRUE(FindInFilesDock::lock_text(free_broken, false).startsWith("сломан: "));
    EXPECT_TRUE(FindInFilesDock::lock_text(web, true).startsWith("<b>web</b>: 1 "));
    EXPECT_TRUE(FindInFilesDock::lock_text(cad, false).startsWith("Project: 3 "));

    panel->set_folders("/w/b", {"/w/a", "/w/b"}, {}, QString(), QString());
    ASSERT_EQ(panel->lock_chips().size(), 2);
    EXPECT_TRUE(panel->lock_chips()[0]->label().startsWith("R&D: 3 "));
    QSignalSpy configure(panel.get(), &FindInFilesDock::configureRulesRequested);
    panel->show_lock_popup(web, panel->lock_chips()[1]);
    auto* popup = panel->findChild<QFrame*>("lockPopup");
    ASSERT_NE(popup, nullptr);
    auto* header = popup->findChild<QLabel*>("lockHeader");
    EXPECT_EQ(header->text(), "Project rule \"<b>web</b>\"");
    EXPECT_EQ(header->textFormat(), Qt::PlainText);
    popup->findChild<QToolButton*>("lockConfigure")->click();
    ASSERT_EQ(configure.count(), 1);
    EXPECT_EQ(configure.first().first().toString(), "/p/web");
}

// A small tree of real text: Cyrillic, Hebrew, emoji and CJK, CR LF line
// ends, and one line of 200,000 characters.
class FindInFilesRoad : public FindInFilesPanel {
protected:
    void SetUp() override {
        FindInFilesPanel::SetUp();
        root = q(dir.path());
        dir.write("a.txt", "первая строка\r\nключ 🔑 ключ\r\nשלום ключ\r\n");
        fs::create_directories(dir.path("sub/深い"));
        dir.write("sub/深い/b.md", "漢字 ключ\n" + std::string(200'000, 'x') + "ключ\n");
        dir.write("sub/c.log", "nothing here\n");
        panel->set_folders(root, {root}, {}, QString(), QString());
    }
    QStringList file_rows() const {
        QStringList paths;
        SearchResultModel* model = panel->result_model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(SearchResultModel::KindRole).toInt() == 0) {
                paths << index.data(SearchResultModel::PathRole).toString().mid(root.size() + 1);
            }
        }
        paths.sort();
        return paths;
    }

    ScratchDir dir;
    QString root;
};

TEST_F(FindInFilesRoad, SearchesTheFolderAndEndsWithTheCounts) {
    search("ключ");
    EXPECT_EQ(file_rows(), QStringList({"a.txt", "sub/深い/b.md"}));
    EXPECT_FALSE(panel->status_label()->text().isEmpty());
    EXPECT_NE(panel->status_label()->text(), "Nothing found");
    EXPECT_TRUE(panel->index_note_label()->isHidden());
    EXPECT_EQ(panel->last_targets(), QStringList({root}));

    // Only *.md files, through a typed pattern.
    SearchFilter md;
    md.included_patterns = {"*.md"};
    panel->set_filter(md);
    search("ключ");
    EXPECT_EQ(file_rows(), QStringList({"sub/深い/b.md"}));

    // Only a set no resolver knows: the root is skipped, and the run says
    // nothing was found.
    SearchFilter unknown;
    unknown.included_sets = {"cpp"};
    panel->set_filter(unknown);
    search("ключ");
    EXPECT_TRUE(file_rows().isEmpty());
    EXPECT_EQ(panel->status_label()->text(), "Nothing found");
}

TEST_F(FindInFilesRoad, AVanishedRootShowsItsNoteInsteadOfNothingFound) {
    const QString gone = root + "/gone";
    panel->set_folders(gone, {gone}, {}, QString(), QString());
    search("ключ");
    EXPECT_NE(panel->status_label()->text(), "Nothing found");
    EXPECT_FALSE(panel->index_note_label()->isHidden());
    EXPECT_FALSE(panel->index_note_label()->text().isEmpty());
}

TEST_F(FindInFilesRoad, EmptyQueriesNoFoldersAndRejectedPatternsStartNothing) {
    search("ключ");
    const quint64 epoch = panel->epoch();
    const int rows = panel->result_model()->rowCount();
    const auto history = zun_app::SearchHistoryStore::instance().entries();

    panel->query_field()->clear();
    panel->start_search();
    EXPECT_EQ(panel->epoch(), epoch);

    // A pattern RE2 rejects: its error shows, the rows stay, no history entry.
    panel->query_field()->setText("(ключ");
    auto* regex = panel->findChildren<QToolButton*>("findToggle").at(2);
    regex->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->findChild<QLabel*>("regexError")->isHidden(); }, kWaitMs));
    EXPECT_EQ(panel->epoch(), epoch);
    EXPECT_EQ(panel->result_model()->rowCount(), rows);
    EXPECT_EQ(zun_app::SearchHistoryStore::instance().entries(), history);
    regex->setChecked(false);

    FindInFilesDock bare(plugins);
    bare.set_services(&tables, &indexes);
    bare.query_field()->setText("ключ");
    bare.start_search();
    EXPECT_EQ(bare.epoch(), 0u);
    EXPECT_FALSE(bare.running());
}

TEST_F(FindInFilesRoad, OnlyTheNewRunsReportsReachTheListAndStatus) {
    search("ключ");
    const quint64 old_epoch = panel->epoch();
    panel->query_field()->setText("漢字");
    panel->start_search();
    const quint64 epoch = panel->epoch();
    ASSERT_GT(epoch, old_epoch);
    // Reports of the older run arrive late: all of them are dropped.
    MatchedFile stale;
    stale.file.path = root + "/a.txt";
    stale.lines = {0};
    stale.counts = {1};
    stale.spans = {{0, 2}};
    panel->on_files_matched(old_epoch, {stale});
    panel->on_scan_finished(old_epoch, 5, 1, 1, false, QString());
    EXPECT_TRUE(panel->running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->running(); }, kWaitMs));
    panel->on_files_matched(old_epoch, {stale});
    panel->on_scan_progress(old_epoch, 1, 1, 1);
    panel->result_model()->flush();
    EXPECT_EQ(file_rows(), QStringList({"sub/深い/b.md"}));
}

TEST_F(FindInFilesRoad, ProgressTotalsAndAStopPressedTwice) {
    // A run whose worker never answers: the progress and finish are fed here.
    panel->worker()->want(std::numeric_limits<quint64>::max());
    panel->query_field()->setText("ключ");
    panel->start_search();
    const quint64 epoch = panel->epoch();
    ASSERT_TRUE(panel->running());
    panel->on_scan_progress(epoch, 0, 0, 0);
    EXPECT_DOUBLE_EQ(panel->strip()->fraction(), 1.0);
    EXPECT_TRUE(panel->status_label()->text().contains("0 of 0")) << panel->status_label()->text().toStdString();
    panel->on_scan_progress(epoch, 1234, -1, 7);
    EXPECT_DOUBLE_EQ(panel->strip()->fraction(), -1.0);
    EXPECT_FALSE(panel->status_label()->text().contains(" of ")) << panel->status_label()->text().toStdString();
    panel->on_scan_progress(epoch, 5, 10, 7);
    EXPECT_DOUBLE_EQ(panel->strip()->fraction(), 0.5);

    panel->stop_search();
    EXPECT_TRUE(panel->stop_requested());
    panel->worker()->cancel.store(false);
    panel->stop_search();
    EXPECT_FALSE(panel->worker()->cancel.load());
    // The next progress report sets the cancel flag again and changes nothing else.
    const QString status = panel->status_label()->text();
    panel->on_scan_progress(epoch, 6, 10, 9);
    EXPECT_TRUE(panel->worker()->cancel.load());
    EXPECT_EQ(panel->status_label()->text(), status);
    panel->on_scan_finished(epoch, 100, 2, 3, true, QString());
    EXPECT_FALSE(panel->running());
    EXPECT_TRUE(panel->status_label()->text().startsWith("Stopped · 3 ")) << panel->status_label()->text().toStdString();
}

TEST_F(FindInFilesRoad, AFileRowFoldsAndALineRowAsksToOpenItsHit) {
    search("ключ");
    SearchResultModel* model = panel->result_model();
    QSignalSpy open(panel.get(), &FindInFilesDock::openFileRequested);
    panel->activate_row(QModelIndex());
    EXPECT_EQ(open.count(), 0);
    const QModelIndex header = model->index(0, 0);
    ASSERT_EQ(header.data(SearchResultModel::KindRole).toInt(), 0);
    const int rows = model->rowCount();
    panel->activate_row(header);
    EXPECT_LT(model->rowCount(), rows);
    panel->activate_row(model->index(0, 0));
    ASSERT_EQ(model->rowCount(), rows);
    const QModelIndex line = model->index(1, 0);
    panel->activate_row(line);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.first().at(0).toString(), line.data(SearchResultModel::PathRole).toString());
    EXPECT_EQ(open.first().at(1).toInt(), line.data(SearchResultModel::Line0Role).toInt());
}

// A hit far below the rows whose texts are loaded opens at its match: the
// panel passes the match's byte offset in the line while its column is not
// known yet.
TEST_F(FindInFilesRoad, AHitWhoseTextIsNotLoadedCarriesItsByteColumn) {
    std::string many;
    for (int i = 0; i < 8000; ++i) many += "строка " + std::to_string(i) + " 🙂 ключ\r\n";
    dir.write("many.txt", many);
    SearchFilter only;
    only.included_patterns = {"many.txt"};
    panel->set_filter(only);
    search("ключ");
    SearchResultModel* model = panel->result_model();
    ASSERT_EQ(model->rowCount(), 8001);
    const QModelIndex last = model->index(8000, 0);
    ASSERT_FALSE(last.data(SearchResultModel::LoadedRole).toBool()) << "beyond the loaded window";
    QSignalSpy open(panel.get(), &FindInFilesDock::openFileRequested);
    panel->activate_row(last);
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.first().at(1).toInt(), 7999);
    EXPECT_EQ(open.first().at(2).toInt(), 0);
    const std::string line = "строка 7999 🙂 ";
    EXPECT_EQ(open.first().at(3).toInt(), int(line.size()));

    // A loaded row gives its character column and no byte column.
    const QModelIndex first = model->index(1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.data(SearchResultModel::LoadedRole).toBool(); }, kWaitMs));
    panel->activate_row(first);
    ASSERT_EQ(open.count(), 2);
    EXPECT_EQ(open.last().at(2).toInt(), QString("строка 0 🙂 ").size());
    EXPECT_EQ(open.last().at(3).toInt(), -1);
}

TEST_F(FindInFilesRoad, ARegisteredRootIsSearchedThroughItsFileTable) {
    const QObject owner;
    tables.set_roots(&owner, {zun_app::FileTableService::Root{root, QString(), nullptr}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tables.snapshot(root).table != nullptr && tables.is_watched(root) && !tables.is_reconciling(root); },
        kWaitMs));
    search("ключ");
    EXPECT_EQ(file_rows(), QStringList({"a.txt", "sub/深い/b.md"}));
    EXPECT_TRUE(panel->check_chip().frame->isHidden());
    EXPECT_TRUE(panel->rebuild_chip().frame->isHidden());
    tables.set_roots(&owner, {});
}

// The English catalog gives the status texts their singular and plural forms.
TEST_F(FindInFilesRoad, StatusTextsTakeTheEnglishPluralForms) {
    QTranslator english;
    ASSERT_TRUE(english.load(QCoreApplication::applicationDirPath() + "/../shell/zun_en.qm"));
    QCoreApplication::installTranslator(&english);
    panel->worker()->want(std::numeric_limits<quint64>::max());
    panel->query_field()->setText("ключ");
    struct Case {
        qint64 done, total, matches;
        QString running;
        int files;
        qint64 ms;
        bool stopped;
        QString finished;
    };
    const std::vector<Case> cases = {
        {340, 1200, 12, "Searching… 12 matches · 340 of 1,200 files", 5, 400, false, "12 matches in 5 files · 0.4 s"},
        {1, 1, 1, "Searching… 1 match · 1 of 1 file", 1, 1250, false, "1 match in 1 file · 1.3 s"},
        {7, -1, 3'000'000'000, "Searching… 2,147,483,647 matches · 7 files", 2, 0, true,
         "Stopped · 2,147,483,647 matches in 2 files"},
        {1, -1, 0, "Searching… 0 matches · 1 file", 0, 10, false, "Nothing found"},
    };
    for (const Case& c : cases) {
        panel->start_search();
        const quint64 epoch = panel->epoch();
        panel->on_scan_progress(epoch, c.done, c.total, c.matches);
        EXPECT_EQ(panel->status_label()->text(), c.running);
        panel->on_scan_finished(epoch, c.ms, c.files, c.matches, c.stopped, QString());
        EXPECT_EQ(panel->status_label()->text(), c.finished);
    }
    panel->set_folders(root, {root, root + "/sub"}, {root, root + "/sub"}, "Ω", QString());
    panel->choose_scope(Scope::Project);
    EXPECT_EQ(panel->scope_chip()->label(), "Ω · 2 folders");
    QCoreApplication::removeTranslator(&english);
}

}  // namespace
