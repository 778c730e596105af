// The search roots a window registers and hands its find-in-files panel:
// rules of every project that holds a folder in any window, the shared
// folder's single registration, the filter sets of shared folders, and what
// happens before the "documents" set is known and while a window closes.
#include <QSignalSpy>

#include "editor/workspace/table/file_table.h"

#include "app/search_panel/panel/find_in_files_dock.h"
#include "app/shell/projects/projects_window_fixture.h"

namespace {

using zun_app::FileTableService;
using zun_app::FindInFilesDock;
using zun_app::MainWindow;
using zun_app::WindowProjects;

constexpr char kOnlyMarkdown[] = R"({"only": {"patterns": ["*.md"]}})";

class SearchRootsTest : public zun_test::ProjectsWindowTest {
public:
    static FindInFilesDock& dock_of(MainWindow& window) { return *window.side_panel().find_in_files(); }
    static FileTableService& service() { return FileTableService::instance(); }
    static QStringList lock_projects(MainWindow& window, const QString& root) {
        QStringList names;
        for (const zun_app::ProjectRule& rule : dock_of(window).shown_locks(QStringList{root}))
            names << rule.project_name;
        return names;
    }
    static bool markdown_only(const QString& root) {
        const auto rules = FileTableService::instance().rules(root);
        return rules != nullptr && rules->name_filter && rules->admits_file("notes.md") &&
               !rules->admits_file("main.cpp");
    }
};

// A folder free in window A and the folder of a project open in window B
// has the project's rules in both; the service keeps one registration for
// it, which ten rounds of syncs in both windows leave alone.
TEST_F(SearchRootsTest, AFolderSharedAcrossWindowsKeepsOneRootWithTheProjectsRules) {
    const QString file = project("Prosjekt ø", "Проект «ø»", {"."}, kOnlyMarkdown);
    const QString shared = at("Prosjekt ø");
    write("Prosjekt ø/README.md", "# Заметки 📝\n");
    MainWindow& a = make_window();
    MainWindow& b = make_window(false);
    panel_of(a).add_root(shared);
    ASSERT_TRUE(b.projects().open_project(file));
    WindowProjects::sync_all_search_roots();

    EXPECT_EQ(service().root_of(shared).project_file, b.projects().open_projects().items().front().file);
    EXPECT_TRUE(markdown_only(shared));
    // The registered root is checked and its table lists the folder's file.
    QTRY_VERIFY_WITH_TIMEOUT(service().snapshot(shared).table != nullptr, 30000);
    EXPECT_EQ(service().snapshot(shared).table->file_count(), 1u);
    EXPECT_EQ(lock_projects(a, shared), QStringList{QStringLiteral("Проект «ø»")});
    EXPECT_EQ(lock_projects(b, shared), QStringList{QStringLiteral("Проект «ø»")});

    QSignalSpy released(&service(), &FileTableService::rootReleased);
    QSignalSpy reassigned(&service(), &FileTableService::rootReassigned);
    for (int round = 0; round < 10; ++round) {
        a.projects().sync_search_roots();
        b.projects().sync_search_roots();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(reassigned.count(), 0);
    EXPECT_EQ(service().root_of(shared).project_file, b.projects().open_projects().items().front().file);
}

// Two projects of one window holding the same folder: the later project
// names the root, the rules of both apply (each admits its own files), and
// the filter menu offers the sets of the first project in sorted order only
// (here none), while a folder of the second project alone offers its sets.
TEST_F(SearchRootsTest, TwoProjectsOfOneWindowShareAFolder) {
    folder("shared");
    const QString first = project("a-first", "Alpha", {".", "../shared"}, kOnlyMarkdown);
    const QString second = project("b-second", "Beta", {".", "../shared"},
                                   R"({"only": {"patterns": ["*.txt"]}, "fileSets": {"mine": ["*.rst"]}})");
    MainWindow& window = make_window();
    ASSERT_TRUE(window.projects().open_project(second));
    ASSERT_TRUE(window.projects().open_project(first));
    WindowProjects::sync_all_search_roots();

    const QString shared = at("shared");
    EXPECT_EQ(service().root_of(shared).project_file, window.projects().open_projects().items().back().file);
    EXPECT_EQ(lock_projects(window, shared), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    const auto rules = service().rules(shared);
    EXPECT_TRUE(rules->admits_file("notes.md") && rules->admits_file("notes.txt") && !rules->admits_file("a.cpp"));
    const auto own = service().rules(at("b-second"));
    EXPECT_TRUE(own->admits_file("notes.txt") && !own->admits_file("notes.md"));

    FindInFilesDock& dock = dock_of(window);
    dock.set_filter({{QStringLiteral("mine")}, {}, {}, {}});
    EXPECT_TRUE(dock.filter_admits_nothing(shared));
    EXPECT_FALSE(dock.filter_admits_nothing(at("b-second")));
}

// Until the "documents" set has its patterns no root is registered, but the
// panel already knows the window's folders; the set's refresh registers them.
TEST_F(SearchRootsTest, BeforeTheDocumentSetOnlyTheFolderContextReachesThePanel) {
    const QString file = project("docs", "Docs", {"."}, kOnlyMarkdown);
    zun_app::PluginsBinding::document_set_ready() = false;
    MainWindow& window = make_window();
    ASSERT_TRUE(window.projects().open_project(file));
    window.projects().sync_search_roots();

    EXPECT_TRUE(service().root_of(at("docs")).folder.isEmpty());
    EXPECT_TRUE(lock_projects(window, at("docs")).isEmpty());
    EXPECT_EQ(dock_of(window).current_targets(), QStringList{at("docs")});

    zun_app::PluginsBinding::document_set_ready() = true;
    window.plugins().refresh_document_set();
    EXPECT_EQ(service().root_of(at("docs")).folder, at("docs"));
    EXPECT_TRUE(markdown_only(at("docs")));
}

// A closing window registers nothing; once it has released its roots the
// other window registers again, and the rules that came from the closed
// window's project are gone.
TEST_F(SearchRootsTest, AClosingWindowRegistersNothingAndTheOthersRegisterAgain) {
    const QString file = project("closing", "Closing", {"."}, kOnlyMarkdown);
    const QString shared = at("closing");
    const QString only_a = folder("only-a");
    MainWindow& a = make_window();
    MainWindow& b = make_window(false);
    ASSERT_TRUE(a.projects().open_project(file));
    panel_of(a).add_root(only_a);
    panel_of(b).add_root(shared);
    WindowProjects::sync_all_search_roots();
    ASSERT_TRUE(markdown_only(shared));
    ASSERT_EQ(service().root_of(only_a).folder, only_a);

    ASSERT_TRUE(a.close());
    EXPECT_TRUE(service().root_of(only_a).folder.isEmpty());
    EXPECT_EQ(service().root_of(shared).folder, shared);
    EXPECT_TRUE(service().root_of(shared).project_file.isEmpty());
    EXPECT_FALSE(service().rules(shared)->name_filter);
    EXPECT_TRUE(lock_projects(b, shared).isEmpty());

    // Later syncs of the closed window register nothing.
    a.projects().sync_search_roots();
    EXPECT_TRUE(service().root_of(only_a).folder.isEmpty());
}

// Editing a project's rules file re-syncs the windows that hold it.
TEST_F(SearchRootsTest, ARulesFileChangeReachesEveryWindowThatHoldsTheFolder) {
    const QString file = project("live", "Live");
    const QString root = at("live");
    MainWindow& a = make_window();
    MainWindow& b = make_window(false);
    ASSERT_TRUE(a.projects().open_project(file));
    panel_of(b).add_root(root);
    WindowProjects::sync_all_search_roots();
    ASSERT_FALSE(service().rules(root)->name_filter);

    write("live/.zun/search.json", kOnlyMarkdown);
    service().notify_project_file_changed(file);
    QTRY_VERIFY_WITH_TIMEOUT(markdown_only(root), 30000);
    EXPECT_EQ(lock_projects(b, root), QStringList{QStringLiteral("Live")});
}

}  // namespace
