// Closing projects in a window with real tabs, the window's recovery keeper
// and real session files: which tabs go, which questions are asked, what
// happens to the records, the active root the window picks itself and the
// stored list of open projects.
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>

#include <functional>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/projects/project/project_file.h"
#include "app/sessions/recovery/recovery_keeper.h"
#include "app/sessions/session/session_records.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/projects/projects_window_fixture.h"
#include "app/text_view/editing/edit_controller.h"
#include "scripted_prompts.h"

namespace {

using zun_app::DocumentTab;
using zun_app::EditorWidget;
using zun_app::MainWindow;
using Unsaved = zun_app::WindowPrompts::Unsaved;
namespace project = zun_app::project;

class ProjectCloseTest : public zun_test::ProjectsWindowTest {
public:
    static EditorWidget* open_tab(MainWindow& window, const QString& path) {
        EXPECT_TRUE(window.open_road().open_file_in_tab(path)) << path.toStdString();
        return window.tab_host().current_editor();
    }
    static void type(EditorWidget* editor, const QString& text) { editor->edit_controller()->type_text(text); }
    static void keep_unsaved(bool keep) {
        zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/session/keepUnsaved"), keep);
    }
    static QStringList tab_names(MainWindow& window) {
        QStringList names;
        for (int i = 0; i < window.tab_host().tab_count(); ++i) {
            DocumentTab* tab = window.tab_host().tab_at(i);
            names << (tab == nullptr ? QStringLiteral("?") : window.tab_host().display_name(tab));
        }
        return names;
    }
    static bool is_open(MainWindow& window, const QString& file) {
        return window.projects().open_projects().find(file) != nullptr;
    }
    // Starts the window's session restore (nothing is recorded before it)
    // and waits for its end.
    static void start_session(MainWindow& window) {
        QSignalSpy finished(&window.session_restorer(), &zun_app::SessionRestorer::sessionRestoreFinished);
        window.session_restorer().restore_session_tabs();
        if (finished.isEmpty()) ASSERT_TRUE(finished.wait(30000));
    }

    void TearDown() override {
        keep_unsaved(true);
        ProjectsWindowTest::TearDown();
    }

    zun_test::ScriptedPrompts prompts;
};

// Each case builds its own projects and tabs in a fresh window.
TEST_F(ProjectCloseTest, EdgeCases) {
    struct Case {
        const char* what;
        std::function<void(ProjectCloseTest&, const std::string& dir)> run;
    };
    const std::vector<Case> cases = {
        {"a project that is not open",
         [](ProjectCloseTest& t, const std::string& dir) {
             const QString open = t.project(dir + "/open", "Открытый");
             const QString other = t.project(dir + "/other", "Другой");
             MainWindow& window = t.make_window();
             ASSERT_TRUE(window.projects().open_project(open));
             open_tab(window, t.write(dir + "/open/файл.txt", "текст\n"));
             EXPECT_TRUE(window.projects().close_project(other));
             EXPECT_TRUE(is_open(window, open));
             EXPECT_EQ(window.tabs()->count(), 1);
         }},
        {"an edit a recovery record keeps",
         [](ProjectCloseTest& t, const std::string& dir) {
             const QString file = t.project(dir + "/kept", "Kept");
             MainWindow& window = t.make_window();
             ASSERT_TRUE(window.projects().open_project(file));
             EditorWidget* tab = open_tab(window, t.write(dir + "/kept/שלום.txt", "שלום עולם\r\n"));
             type(tab, QStringLiteral("😀 "));
             ASSERT_TRUE(window.recovery_keeper()->flush(tab));
             const QString record = window.recovery_keeper()->file_of(tab);
             ASSERT_FALSE(record.isEmpty());
             EXPECT_TRUE(window.projects().close_project(file));
             window.recovery_keeper()->wait_for_writes();
             EXPECT_TRUE(t.prompts.asked.empty());
             EXPECT_EQ(window.tabs()->count(), 0);
             EXPECT_TRUE(QFile::exists(record));
             EXPECT_FALSE(is_open(window, file));
         }},
        {"untitled tabs and tabs of free folders stay",
         [](ProjectCloseTest& t, const std::string& dir) {
             const QString file = t.project(dir + "/proj", "Proj");
             const QString free = t.folder(dir + "/free");
             MainWindow& window = t.make_window();
             ASSERT_TRUE(window.projects().open_project(file));
             t.panel_of(window).add_root(free);
             open_tab(window, t.write(dir + "/proj/in.txt", "in\n"));
             open_tab(window, t.write(dir + "/free/自由.txt", "自由\n"));
             window.open_ways().on_action_new();
             type(window.tab_host().current_editor(), QStringLiteral("без имени"));
             EXPECT_TRUE(window.projects().close_project(file));
             EXPECT_EQ(tab_names(window), (QStringList{QStringLiteral("自由.txt"), QStringLiteral("[Untitled]")}));
             EXPECT_EQ(t.panel_of(window).roots(), QStringList{free});
         }},
        {"a folder of two projects belongs to the first opened",
         [](ProjectCloseTest& t, const std::string& dir) {
             const QString first = t.project(dir + "/shared", "First");
             const QString second = t.project(dir + "/second", "Second", {".", "../shared"});
             MainWindow& window = t.make_window();
             ASSERT_TRUE(window.projects().open_project(first));
             ASSERT_TRUE(window.projects().open_project(second));
             open_tab(window, t.write(dir + "/shared/общий.txt", "общий\n"));
             open_tab(window, t.write(dir + "/second/own.txt", "own\n"));
             EXPECT_TRUE(window.projects().close_project(second));
             EXPECT_EQ(tab_names(window), QStringList{QStringLiteral("общий.txt")});
             EXPECT_TRUE(window.projects().close_project(first));
             EXPECT_EQ(window.tabs()->count(), 0);
         }},
        {"the active root goes with the project",
         [](ProjectCloseTest& t, const std::string& dir) {
             const QString file = t.project(dir + "/active", "Active");
             const QString free = t.folder(dir + "/free");
             const QString later = t.folder(dir + "/later");
             MainWindow& window = t.make_window();
             t.panel_of(window).add_root(free);
             ASSERT_TRUE(window.projects().open_project(file));
             ASSERT_EQ(t.panel_of(window).active_root(), t.at(dir + "/active"));
             EXPECT_TRUE(window.projects().close_project(file));
             EXPECT_EQ(t.panel_of(window).active_root(), free);
             EXPECT_EQ(window.projects().auto_active_root(), free);
             t.panel_of(window).add_root(later);
             t.panel_of(window).set_active_root(later);
             EXPECT_TRUE(window.projects().auto_active_root().isEmpty()) << "the user chose again";
         }},
        {"closing the others stops at the first cancel",
         [](ProjectCloseTest& t, const std::string& dir) {
             keep_unsaved(false);
             MainWindow& window = t.make_window();
             QStringList files;
             for (const char* name : {"a", "b", "c", "d"}) {
                 files << t.project(dir + "/" + name, name);
                 ASSERT_TRUE(window.projects().open_project(files.back()));
                 type(open_tab(window, t.write(dir + "/" + name + "/x.txt", "x\n")), QStringLiteral("édité "));
             }
             t.prompts.unsaved_answers = {Unsaved::Discard, Unsaved::Cancel};
             window.projects().close_projects_except(files[2]);
             EXPECT_EQ(t.prompts.asked, (std::vector<std::string>{"unsaved 1", "unsaved 1"}));
             EXPECT_FALSE(is_open(window, files[0]));
             EXPECT_TRUE(is_open(window, files[1]));
             EXPECT_TRUE(is_open(window, files[2]));
             EXPECT_TRUE(is_open(window, files[3]));
             EXPECT_EQ(window.tabs()->count(), 3);
         }},
        {"paths that differ in case name two projects",
         [](ProjectCloseTest& t, const std::string& dir) {
             const QString upper = t.project(dir + "/Src", "Upper");
             const QString lower = t.project(dir + "/src", "lower");
             MainWindow& window = t.make_window();
             ASSERT_TRUE(window.projects().open_project(upper));
             ASSERT_TRUE(window.projects().open_project(lower));
             open_tab(window, t.write(dir + "/Src/A.txt", "A\n"));
             open_tab(window, t.write(dir + "/src/a.txt", "a\n"));
             window.projects().close_projects_except(upper);
             EXPECT_TRUE(is_open(window, upper));
             EXPECT_FALSE(is_open(window, lower));
             EXPECT_EQ(tab_names(window), QStringList{QStringLiteral("A.txt")});
         }},
        {"closing all leaves an empty stored list",
         [](ProjectCloseTest& t, const std::string& dir) {
             const QString one = t.project(dir + "/one", "One");
             const QString two = t.project(dir + "/two", "Two");
             MainWindow& window = t.make_window(true);
             ASSERT_TRUE(window.projects().open_project(one));
             ASSERT_TRUE(window.projects().open_project(two));
             ASSERT_EQ(QSettings().value(QStringLiteral("project/open")).toStringList().size(), 2);
             window.projects().close_projects_except(QString());
             EXPECT_EQ(window.projects().open_projects().size(), 0u);
             QSettings settings;
             EXPECT_TRUE(settings.contains(QStringLiteral("project/open")));
             EXPECT_TRUE(settings.value(QStringLiteral("project/open")).toStringList().isEmpty());
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.clear();
        boxes.clear();
        prompts.asked.clear();
        keep_unsaved(true);
        zun_app::SessionRecorder::release_session_claim_for_tests();
        c.run(*this, "case" + std::to_string(n++));
        EXPECT_TRUE(boxes.empty());
        if (!windows.empty()) EXPECT_FALSE(windows.front()->projects().project_change_running());
    }
}

// The unsaved-changes question decides: Cancel and a failed save close
// nothing, Discard closes the tab without writing its file.
TEST_F(ProjectCloseTest, TheQuestionDecides) {
    keep_unsaved(false);
    const QString file = project("ask", "Спросить");
    MainWindow& window = make_window();
    ASSERT_TRUE(window.projects().open_project(file));
    const QString path = write("ask/sub/مرحبا.txt", "مرحبا\r\n");
    type(open_tab(window, path), QStringLiteral("😀"));
    open_tab(window, write("ask/clean.txt", "clean\n"));

    prompts.unsaved_answers = {Unsaved::Cancel};
    EXPECT_FALSE(window.projects().close_project(file));
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_TRUE(is_open(window, file));

    // The file's folder went away: the save fails, and says so.
    ASSERT_TRUE(QDir(at("ask/sub")).removeRecursively());
    prompts.unsaved_answers = {Unsaved::Save};
    EXPECT_FALSE(window.projects().close_project(file));
    ASSERT_EQ(boxes_of("warn").size(), 1u);
    EXPECT_EQ(boxes_of("warn")[0].title, QStringLiteral("Save failed"));
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_TRUE(is_open(window, file));
    EXPECT_FALSE(window.projects().project_change_running());

    prompts.unsaved_answers = {Unsaved::Discard};
    EXPECT_TRUE(window.projects().close_project(file));
    EXPECT_EQ(window.tabs()->count(), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"unsaved 1", "unsaved 1", "unsaved 1"}));
}

// A tab of the project edited while the question is up (its answer runs an
// event loop) is asked about too before anything closes; cancelling that
// second question closes nothing.
TEST_F(ProjectCloseTest, ATabEditedDuringTheQuestionIsAskedAboutToo) {
    keep_unsaved(false);
    const QString file = project("during", "During");
    MainWindow& window = make_window();
    ASSERT_TRUE(window.projects().open_project(file));
    EditorWidget* first = open_tab(window, write("during/first.txt", "один\n"));
    EditorWidget* second = open_tab(window, write("during/second.txt", "два\n"));
    type(first, QStringLiteral("изменено "));

    std::vector<Unsaved> answers = {Unsaved::Discard, Unsaved::Cancel};
    std::vector<int> counts;
    zun_app::WindowPrompts::current().ask_save_before_closing = [&](QWidget*, int count) {
        counts.push_back(count);
        if (counts.size() == 1) type(second, QStringLiteral("新的 "));
        const Unsaved answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    EXPECT_FALSE(window.projects().close_project(file));
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_TRUE(second->is_dirty());
    EXPECT_TRUE(is_open(window, file));

    answers = {Unsaved::Discard};
    counts.clear();
    EXPECT_TRUE(window.projects().close_project(file));
    EXPECT_EQ(counts, std::vector<int>{2});
    EXPECT_EQ(window.tabs()->count(), 0);
}

// The current tab closes last, so the strip changes its current tab once,
// to a tab that stays; with the current tab staying it never does. The bar,
// laid out once after the removals, shows the tab that stays, over pages of
// the size they had.
TEST_F(ProjectCloseTest, ManyTabsCloseWithOneChangeOfTheCurrentTab) {
    struct Case {
        const char* what;
        int current;  // index of the current tab: 0 is the free file, 1.. the project's
        int changes;
        QString current_after;
    };
    const std::vector<Case> cases = {
        {"a project tab is current", 4, 1, QStringLiteral("free.txt")},
        {"the free tab is current", 0, 0, QStringLiteral("free.txt")},
    };
    const QString file = project("many", "Many");
    const QString free = folder("outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows.clear();
        MainWindow& window = make_window();
        window.show();
        ASSERT_TRUE(window.projects().open_project(file));
        panel_of(window).add_root(free);
        open_tab(window, write("outside/free.txt", "free\n"));
        for (int i = 0; i < 6; ++i) open_tab(window, write("many/файл " + std::to_string(i) + ".txt", "строка\n"));
        window.tabs()->setCurrentIndex(c.current);
        QTabBar* bar = window.tabs()->tabBar();
        const QSize page_size = window.tabs()->currentWidget()->size();
        QSignalSpy changed(window.tabs(), &QTabWidget::currentChanged);
        EXPECT_TRUE(window.projects().close_project(file));
        EXPECT_EQ(changed.count(), c.changes);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(window.tabs()->updatesEnabled());
        EXPECT_GT(bar->tabRect(0).width(), 0);
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(0)));
        EXPECT_EQ(window.tabs()->currentWidget()->size(), page_size);
        EXPECT_EQ(tab_names(window), QStringList{QStringLiteral("free.txt")});
        ASSERT_NE(window.tab_host().current_tab(), nullptr);
        EXPECT_EQ(window.tab_host().display_name(window.tab_host().current_tab()), c.current_after);
    }
}

// The root a close made active is not written into the other project's
// session file as its choice; a root the user picks afterwards is.
TEST_F(ProjectCloseTest, AnAutomaticallyChosenRootIsNotRecordedAsTheUsersChoice) {
    const QString closing = project("closing", "Closing");
    folder("staying/second");
    const QString staying = project("staying", "Staying", {".", "second"});
    MainWindow& window = make_window(true);
    start_session(window);
    ASSERT_TRUE(window.projects().open_project(closing));
    ASSERT_TRUE(window.projects().open_project(staying));
    QTRY_VERIFY_WITH_TIMEOUT(!window.session_recorder().restoring(), 30000);
    const auto recorded_root = [&] {
        return zun_app::session::load(zun_app::session::Target{project::session_file_for(staying)}).active_root;
    };
    panel_of(window).set_active_root(at("staying/second"));
    ASSERT_EQ(recorded_root(), at("staying/second"));
    panel_of(window).set_active_root(at("closing"));

    ASSERT_TRUE(window.projects().close_project(closing));
    ASSERT_EQ(panel_of(window).active_root(), at("staying"));
    EXPECT_EQ(window.projects().auto_active_root(), at("staying"));
    window.tab_host().persist_session_tabs();
    EXPECT_EQ(recorded_root(), at("staying/second"));

    panel_of(window).set_active_root(at("staying/second"));
    panel_of(window).set_active_root(at("staying"));
    EXPECT_EQ(recorded_root(), at("staying"));
    EXPECT_TRUE(window.projects().auto_active_root().isEmpty());
}

// A close while a menu is open is refused with the status text.
TEST_F(ProjectCloseTest, ACloseIsRefusedWhileAMenuIsOpen) {
    const QString file = project("menu", "Menu");
    MainWindow& window = make_window(false);
    window.show();
    ASSERT_TRUE(window.projects().open_project(file));
    QMenu menu;
    menu.addAction(QStringLiteral("Пункт"));
    menu.popup(window.mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == &menu, 30000);
    EXPECT_FALSE(window.projects().close_project(file));
    EXPECT_EQ(status_of(window), zun_app::WindowProjects::close_refused_message());
    EXPECT_TRUE(is_open(window, file));
    menu.close();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() == nullptr, 30000);
    EXPECT_TRUE(window.projects().close_project(file));
    EXPECT_NE(status_of(window), zun_app::WindowProjects::close_refused_message());
}

}  // namespace
