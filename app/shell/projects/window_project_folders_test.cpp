// Changing an open project from a window: adding and removing folders with
// a writable project file and with one that cannot be written, the other
// windows that hold the project, folders a project cannot hold, renaming,
// the search rules file, the Project menu's project and Open Folder.
#include <QAction>
#include <QLabel>
#include <QMenu>

#include <functional>

#include "app/projects/project/project_object.h"
#include "app/search_panel/rules/project_search.h"
#include "app/shell/projects/projects_window_fixture.h"
#include "scripted_prompts.h"

namespace {

using zun_app::FileTableService;
using zun_app::MainWindow;
using zun_app::WindowProjects;
namespace project = zun_app::project;

class ProjectFoldersTest : public zun_test::ProjectsWindowTest {
public:
    void TearDown() override {
        project::detail::set_write_fault(nullptr);
        ProjectsWindowTest::TearDown();
    }

    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static QWidget* unsaved_mark(MainWindow& window, const QString& project_file) {
        for (QWidget* head : panel_of(window).findChildren<QWidget*>(QStringLiteral("foldersSectionHead"))) {
            if (head->property("section").toString() == project_file)
                return head->findChild<QWidget*>(QStringLiteral("foldersProjectUnsaved"));
        }
        return nullptr;
    }
    static bool marked(MainWindow& window, const QString& project_file) {
        QWidget* mark = unsaved_mark(window, project_file);
        return mark != nullptr && mark->isVisibleTo(&panel_of(window));
    }
    static QString shown_name(MainWindow& window, const QString& project_file) {
        for (QWidget* head : panel_of(window).findChildren<QWidget*>(QStringLiteral("foldersSectionHead"))) {
            if (head->property("section").toString() != project_file) continue;
            if (auto* label = head->findChild<QLabel*>(QStringLiteral("foldersProjectName"))) return label->text();
        }
        return {};
    }
    static QAction* menu_action(MainWindow& window, const QString& text) {
        auto* menu = window.findChild<QMenu*>(QStringLiteral("menuProject"));
        if (menu == nullptr) return nullptr;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->text() == text) return action;
        }
        return nullptr;
    }
    // Stored files standing in for the folder's table and content index in
    // the project's ".zun" folder.
    static QStringList plant_stored_files(const QString& project_file, const QString& folder) {
        const FileTableService::Root root{folder, project_file, nullptr};
        const QString table = FileTableService::table_file_for(root);
        const QString index = FileTableService::index_dir_for(root);
        QDir().mkpath(index);
        QFile file(table);
        if (file.open(QIODevice::WriteOnly)) file.write("table");
        return {table, index};
    }
    static void fail_writes() {
        project::detail::set_write_fault([](const QString&) { return true; });
    }

    zun_test::ScriptedPrompts prompts;
};

// With a writable project file the other window follows at once, and a
// folder that joined the project leaves both windows' free folders; the
// removed folder's stored table and index go.
TEST_F(ProjectFoldersTest, OtherWindowsFollowAWrittenChange) {
    const QString file = project("проект", "Проект");
    const QString extra = folder("данные/日本");
    MainWindow& first = make_window();
    MainWindow& second = make_window(false);
    for (MainWindow* window : {&first, &second}) {
        panel_of(*window).add_root(extra);
        ASSERT_TRUE(window->projects().open_project(file));
    }

    first.projects().add_folder_to_project(file, extra);
    EXPECT_TRUE(project::load(file).folders.contains(extra));
    for (MainWindow* window : {&first, &second}) {
        EXPECT_TRUE(panel_of(*window).project_roots(file).contains(extra));
        EXPECT_FALSE(panel_of(*window).free_roots().contains(extra));
        EXPECT_EQ(window->projects().project_folder_paths(file), (QStringList{at("проект"), extra}));
        EXPECT_FALSE(marked(*window, file));
    }

    const QStringList stored = plant_stored_files(file, extra);
    first.projects().remove_folder_from_project(file, extra);
    EXPECT_FALSE(project::load(file).folders.contains(extra));
    for (MainWindow* window : {&first, &second}) {
        EXPECT_FALSE(panel_of(*window).roots().contains(extra));
        EXPECT_EQ(window->projects().project_folder_paths(file), QStringList{at("проект")});
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stored[0]) && !QFileInfo::exists(stored[1]), 30000);
    EXPECT_TRUE(boxes.empty());
}

// A project file that cannot be written keeps the change in memory: the
// status text, the panel's mark, the folder still free, no other window
// told and a removed folder's table kept. The next written edit clears it.
TEST_F(ProjectFoldersTest, AnUnwritableProjectFileKeepsTheChangeInMemory) {
    folder("held/second");
    const QString file = project("held", "Held", {".", "second"});
    const QString extra = folder("extra");
    const QString bytes = read(file);
    MainWindow& first = make_window();
    MainWindow& second = make_window(false);
    for (MainWindow* window : {&first, &second}) ASSERT_TRUE(window->projects().open_project(file));
    panel_of(first).add_root(extra);

    fail_writes();
    first.projects().add_folder_to_project(file, extra);
    EXPECT_EQ(status_of(first), WindowProjects::unsaved_change_message());
    EXPECT_EQ(read(file), bytes);
    EXPECT_TRUE(panel_of(first).project_roots(file).contains(extra));
    EXPECT_TRUE(panel_of(first).free_roots().contains(extra));
    QTRY_VERIFY_WITH_TIMEOUT(marked(first, file), 30000);
    EXPECT_FALSE(panel_of(second).project_roots(file).contains(extra));
    EXPECT_FALSE(marked(second, file));

    // Still unwritable: removing another folder takes the unstored one too.
    const QStringList stored = plant_stored_files(file, at("held/second"));
    first.projects().remove_folder_from_project(file, at("held/second"));
    EXPECT_EQ(status_of(first), WindowProjects::unsaved_change_message());
    EXPECT_EQ(first.projects().project_folder_paths(file), QStringList{at("held")});
    EXPECT_TRUE(panel_of(first).free_roots().contains(extra));
    EXPECT_TRUE(panel_of(second).project_roots(file).contains(at("held/second")));
    EXPECT_TRUE(QFileInfo::exists(stored[0]));
    EXPECT_TRUE(QFileInfo::exists(stored[1]));

    project::detail::set_write_fault(nullptr);
    first.projects().add_folder_to_project(file, extra);
    EXPECT_EQ(project::load(file).folders, (QStringList{at("held"), at("held/second"), extra}));
    QTRY_VERIFY_WITH_TIMEOUT(!marked(first, file), 30000);
    EXPECT_FALSE(panel_of(first).free_roots().contains(extra));
    EXPECT_TRUE(panel_of(second).project_roots(file).contains(extra));
    EXPECT_TRUE(boxes.empty());
}

// Each case is one edit in a window holding the projects `a` and `b`,
// with `other` a second window holding `a`.
TEST_F(ProjectFoldersTest, EdgeCases) {
    struct World {
        MainWindow* window;
        MainWindow* other;
        QString a;
        QString b;
    };
    struct Case {
        const char* what;
        std::function<void(ProjectFoldersTest&, World&, const std::string& dir)> run;
    };
    const std::vector<Case> cases = {
        {"a drive-form folder is refused",
         [](ProjectFoldersTest& t, World& w, const std::string&) {
             const QString bytes = read(w.a);
             w.window->projects().add_folder_to_project(w.a, QStringLiteral("C:/Work/src"));
             EXPECT_EQ(status_of(*w.window), WindowProjects::network_folder_message());
             EXPECT_EQ(read(w.a), bytes);
             EXPECT_FALSE(w.window->projects().project_can_hold(w.a, QStringLiteral("//server/share")));
         }},
        {"a folder named with a backslash is refused",
         [](ProjectFoldersTest& t, World& w, const std::string& dir) {
             const QString odd = t.folder(dir + "/back\\slash");
             t.panel_of(*w.window).add_root(odd);
             const QString bytes = read(w.a);
             w.window->projects().add_folder_to_project(w.a, odd);
             EXPECT_EQ(status_of(*w.window), WindowProjects::backslash_folder_message());
             EXPECT_EQ(read(w.a), bytes);
             EXPECT_TRUE(t.panel_of(*w.window).free_roots().contains(odd));
         }},
        {"a folder the project holds writes nothing and still reloads the others",
         [](ProjectFoldersTest& t, World& w, const std::string& dir) {
             // Another program adds a folder behind the windows' backs.
             const QString outside = t.folder(dir + "/outside");
             const QString edited = read(w.a).replace(QLatin1String("[{\"path\": \".\"}]"),
                                                       QLatin1String("[{\"path\": \".\"}, {\"path\": \"../outside\"}]"));
             t.write(dir + "/a/.zun/.zunproject", edited.toStdString());
             w.window->projects().add_folder_to_project(w.a, t.at(dir + "/a"));
             EXPECT_EQ(read(w.a), edited);
             EXPECT_TRUE(t.panel_of(*w.other).project_roots(w.a).contains(outside));
         }},
        {"a folder may belong to two projects; the first opened owns its files",
         [](ProjectFoldersTest& t, World& w, const std::string& dir) {
             const QString shared = t.at(dir + "/a");
             w.window->projects().add_folder_to_project(w.b, shared);
             EXPECT_TRUE(project::load(w.b).folders.contains(shared));
             EXPECT_EQ(w.window->projects().open_projects().owner_of(shared + "/file.txt"), w.a);
         }},
        {"a damaged project file shows its box and changes nothing",
         [](ProjectFoldersTest& t, World& w, const std::string& dir) {
             t.write(dir + "/a/.zun/.zunproject", "{ damaged");
             w.window->projects().add_folder_to_project(w.a, t.folder(dir + "/more"));
             ASSERT_EQ(t.boxes.size(), 1u);
             EXPECT_EQ(t.boxes[0].text, QStringLiteral("Zun project file is damaged: it is not a valid project."));
             EXPECT_EQ(w.window->projects().project_folder_paths(w.a), QStringList{t.at(dir + "/a")});
             t.boxes.clear();
         }},
        {"the menu acts on nothing with two projects and none current",
         [](ProjectFoldersTest& t, World& w, const std::string& dir) {
             const QString free = t.folder(dir + "/free");
             t.panel_of(*w.window).add_root(free);
             t.panel_of(*w.window).set_active_root(free);
             EXPECT_TRUE(w.window->projects().menu_project().isEmpty());
             for (const char* text : {"&Close Project", "Close O&ther Projects", "Close &All Projects",
                                      "Rena&me Project…", "Re&build Content Index"}) {
                 QAction* action = menu_action(*w.window, QString::fromUtf8(text));
                 ASSERT_NE(action, nullptr) << text;
                 EXPECT_FALSE(action->isEnabled()) << text;
                 action->trigger();
             }
             EXPECT_EQ(w.window->projects().open_projects().size(), 2u);
             EXPECT_TRUE(t.prompts.asked.empty());

             // With one project open the menu acts on it.
             ASSERT_TRUE(w.window->projects().close_project(w.b));
             EXPECT_EQ(w.window->projects().menu_project(), w.a);
             QAction* close = menu_action(*w.window, QStringLiteral("&Close Project"));
             ASSERT_NE(close, nullptr);
             EXPECT_TRUE(close->isEnabled());
             close->trigger();
             EXPECT_EQ(w.window->projects().open_projects().size(), 0u);
         }},
        {"unreachable folders are not among the project's folder paths",
         [](ProjectFoldersTest& t, World& w, const std::string& dir) {
             const QString file = t.project(dir + "/c", "C", {".", "D:/Shared"});
             ASSERT_TRUE(w.window->projects().open_project(file));
             EXPECT_EQ(w.window->projects().project_folder_paths(file), QStringList{t.at(dir + "/c")});
             EXPECT_TRUE(w.window->projects().project_folder_paths(t.at(dir + "/none/.zun/.zunproject")).isEmpty());
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.clear();
        boxes.clear();
        prompts.asked.clear();
        const std::string dir = "case" + std::to_string(n++);
        World world{nullptr, nullptr, project(dir + "/a", "A"), project(dir + "/b", "B")};
        world.window = &make_window();
        world.other = &make_window(false);
        ASSERT_TRUE(world.window->projects().open_project(world.a));
        ASSERT_TRUE(world.window->projects().open_project(world.b));
        ASSERT_TRUE(world.other->projects().open_project(world.a));
        c.run(*this, world, dir);
        EXPECT_TRUE(boxes.empty());
    }
}

// Rename asks with the text-input prompt; names are shown as written in
// the panel and the title; a blank name writes nothing but refreshes every
// window from the file.
TEST_F(ProjectFoldersTest, RenameThroughTheTextPrompt) {
    const QString file = project("rename", "Old");
    MainWindow& first = make_window();
    MainWindow& second = make_window(false);
    for (MainWindow* window : {&first, &second}) ASSERT_TRUE(window->projects().open_project(file));

    prompts.text_answer = std::nullopt;
    first.projects().rename_project(file);
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"text Rename Project"});
    EXPECT_EQ(prompts.text_asked, QStringList{QStringLiteral("Project name: Old")});
    EXPECT_EQ(project::load(file).name, QStringLiteral("Old"));

    const QString name = QStringLiteral("R&D <b>отдел</b>");
    prompts.text_answer = name;
    first.projects().rename_project(file);
    EXPECT_EQ(project::load(file).name, name);
    for (MainWindow* window : {&first, &second}) {
        EXPECT_EQ(window->projects().open_projects().find(file)->name, name);
        QTRY_COMPARE_WITH_TIMEOUT(shown_name(*window, file), name, 30000);
        EXPECT_TRUE(window->windowTitle().startsWith(name)) << window->windowTitle().toStdString();
    }

    // The file got another name meanwhile; a blank answer keeps the file
    // as it is and shows that name everywhere.
    const QString external = read(file).replace(name, QStringLiteral("Внешнее"));
    write("rename/.zun/.zunproject", external.toStdString());
    prompts.text_answer = QStringLiteral("   ");
    first.projects().rename_project(file);
    EXPECT_EQ(read(file), external);
    for (MainWindow* window : {&first, &second}) {
        QTRY_COMPARE_WITH_TIMEOUT(shown_name(*window, file), QStringLiteral("Внешнее"), 30000);
        EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Внешнее")));
    }
    EXPECT_FALSE(first.projects().set_project_name(at("nowhere/.zun/.zunproject"), QStringLiteral("x")));
    EXPECT_TRUE(boxes.empty());
}

// The rules file opens in a tab, its template written first; where its
// folder cannot be made the status bar says why.
TEST_F(ProjectFoldersTest, SearchSettingsOpenTheRulesFile) {
    const QString file = project("rules", "Rules");
    MainWindow& window = make_window();
    ASSERT_TRUE(window.projects().open_project(file));
    window.projects().open_search_settings(file);
    EXPECT_EQ(read(zun_app::project_search::path_for(file)), QString::fromUtf8(zun_app::project_search::kTemplate));
    ASSERT_NE(window.tab_host().current_tab(), nullptr);
    EXPECT_EQ(window.tab_host().display_name(window.tab_host().current_tab()), QStringLiteral("search.json"));

    write("blocked/.zun", "a file, not a folder");
    const QString blocked = at("blocked/.zun/.zunproject");
    window.projects().open_search_settings(blocked);
    const QString prefix =
        QStringLiteral("Could not create %1: ").arg(QDir::toNativeSeparators(zun_app::project_search::path_for(blocked)));
    EXPECT_TRUE(status_of(window).startsWith(prefix)) << status_of(window).toStdString();
    EXPECT_GT(status_of(window).size(), prefix.size());
    EXPECT_EQ(window.tabs()->count(), 1);
}

// Open Folder asks for a folder without a start folder; the chosen one
// becomes a free folder.
TEST_F(ProjectFoldersTest, OpenFolderMakesTheChosenFolderFree) {
    MainWindow& window = make_window();
    const QString start = folder("начало");
    panel_of(window).add_root(start);
    panel_of(window).set_active_root(start);
    chosen_folder = folder("выбранная папка");
    window.projects().on_action_open_folder();
    EXPECT_EQ(chooser_captions, QStringList{QStringLiteral("Open Folder")});
    EXPECT_EQ(chooser_starts, QStringList{QString()});
    EXPECT_TRUE(panel_of(window).free_roots().contains(chosen_folder));

    chosen_folder.clear();
    window.projects().on_action_open_folder();
    EXPECT_EQ(panel_of(window).free_roots().size(), 2);
}

}  // namespace
