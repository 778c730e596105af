#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>

#include <cerrno>

#include <fstream>
#include <memory>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/projects/panels/project_tree_panel.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/pixel_probe.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"
#include "tests/support/text_view_test_support.h"

namespace {

using zun_app::EditorWidget;
using zun_app::MainWindow;

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The language-server fixture, loaded once into the process's plug-in manager.
const editor::LoadedPlugin* lsp_fixture() {
    static ScratchDir folder;
    static const editor::LoadedPlugin* plugin =
        zun_app::plugin_manager().load_one(stage_plugin(folder.path(), ZUN_FIXTURE_LSP_PLUGIN));
    return plugin;
}

template <class Fn>
Fn fixture_fn(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(lsp_fixture()->handle, name));
}

// Whether the status bar's message is set to go after `ms`.
bool message_lasts(QStatusBar* bar, int ms) {
    for (const QTimer* timer : bar->findChildren<QTimer*>())
        if (timer->isActive() && timer->interval() == ms) return true;
    return false;
}

bool process_gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Pixels of the error colour in the rows of `line` (the view scrolled to
// its top).
int squiggle_pixels(zun_app::TextView& view, uint32_t line) {
    const QImage image = zun_test::grab_image(*view.viewport());
    const QRect band(0, static_cast<int>(line) * view.row_height(), image.width(), view.row_height() + 2);
    // Close to the squiggle's own colour: the colour emoji of the typed text
    // hold a few reddish pixels too.
    return zun_test::count_near(image, band, zun_app::TextView::diagnostic_color(EDITOR_DIAGNOSTIC_ERROR), 16);
}

class MainWindowLspTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lsp_fixture(), nullptr); }
    void TearDown() override { settings().setValue("settings/lsp/enabled", false); }
    static zun_app::SettingsStore& settings() { return zun_app::SettingsStore::instance(); }
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto file = scratch.path(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    EditorWidget* editor_at(MainWindow& window, int index) {
        return qobject_cast<EditorWidget*>(window.tabs()->widget(index));
    }

    zun_test::TempSettingsProfile profile;
    ScratchDir scratch;
};

TEST_F(MainWindowLspTest, TheSettingStartsAnnouncesAndStops) {
    const auto cpp = write("main.cpp", "int main() {}\r\n// ERROR: ünïcode 😀\nint ok;\n");
    const auto txt = write("notes.txt", "ERROR in prose\n");
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->open_ways().open_paths({qpath(cpp), qpath(txt)});
    ASSERT_EQ(window->tabs()->count(), 2);
    EditorWidget* cpp_tab = editor_at(*window, 0);
    EditorWidget* txt_tab = editor_at(*window, 1);

    settings().setValue("settings/lsp/clangdPath", "zun-no-such-server");
    settings().setValue("settings/lsp/enabled", true);
    ASSERT_TRUE(window->lsp().lsp_manager()->running());
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("zun-no-such-server"));
    EXPECT_EQ(window->lsp().lsp_root(), qpath(scratch.path()));

    ASSERT_TRUE(zun_test::wait_until([&] { return cpp_tab->view()->diagnostics().size() == 1; }, 10000));
    EXPECT_EQ(cpp_tab->view()->diagnostics()[0].line, 1u);
    EXPECT_EQ(cpp_tab->view()->diagnostics()[0].length, std::string("// ERROR: ünïcode 😀").size());
    EXPECT_TRUE(txt_tab->view()->diagnostics().empty());
    EXPECT_FALSE(window->lsp().lsp_manager()->open_documents().contains(qpath(txt)));

    // A changed program while running changes nothing.
    const int starts = fixture_fn<int (*)()>("fixture_lsp_started")();
    settings().setValue("settings/lsp/clangdPath", "other");
    EXPECT_EQ(fixture_fn<int (*)()>("fixture_lsp_started")(), starts);

    // A new error line goes out with the coalesced change notice.
    cpp_tab->document()->table.insert(0, "ERROR one\n");
    cpp_tab->schedule_lsp_sync();
    ASSERT_TRUE(zun_test::wait_until([&] { return cpp_tab->view()->diagnostics().size() == 2; }, 10000));

    settings().setValue("settings/lsp/enabled", false);
    EXPECT_FALSE(window->lsp().lsp_manager()->running());
    EXPECT_TRUE(cpp_tab->diagnostics().empty());
    EXPECT_TRUE(cpp_tab->view()->diagnostics().empty());
    EXPECT_TRUE(window->lsp().lsp_root().isEmpty());
}

TEST_F(MainWindowLspTest, ProjectConfigurationCodes) {
    const auto cpp = write("a.cpp", "int a;\n");
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->open_ways().open_paths({qpath(cpp)});
    auto set_code = fixture_fn<void (*)(int)>("fixture_lsp_set_project_code");
    struct Case {
        int code;
        bool report;
        const char* message;
    };
    const Case cases[] = {
        {0, true, ""},
        {1, false, ""},
        {1, true, "UE: .clangd is already up to date"},
        {2, false, "UE: .clangd generated from the UBT project — clangd is now accurate"},
        {3, false, "UE project without VS project files"},
        {4, true, "UE: failed to generate .clangd (parse/write error)"},
        {7, true, ""},
    };
    for (const Case& c : cases) {
        window->statusBar()->clearMessage();
        set_code(c.code);
        EXPECT_EQ(window->lsp().ensure_project_config(c.report), c.code);
        const QString shown = window->statusBar()->currentMessage();
        if (*c.message == '\0') EXPECT_TRUE(shown.isEmpty()) << c.code << " " << shown.toStdString();
        else EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.message))) << c.code << " " << shown.toStdString();
    }
    set_code(0);
}

TEST_F(MainWindowLspTest, AWrittenConfigurationRestartsARunningSession) {
    const auto cpp = write("b.cpp", "ERROR\n");
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->open_ways().open_paths({qpath(cpp)});
    window->lsp().on_action_show_lsp_diagnostics(true);
    ASSERT_TRUE(window->lsp().lsp_manager()->running());
    auto started = fixture_fn<int (*)()>("fixture_lsp_started");
    const int before = started();
    auto set_code = fixture_fn<void (*)(int)>("fixture_lsp_set_project_code");
    set_code(1);
    window->lsp().on_action_refresh_project_config();
    EXPECT_EQ(started(), before);
    set_code(2);
    window->lsp().on_action_refresh_project_config();
    EXPECT_EQ(started(), before + 1);
    EXPECT_TRUE(window->lsp().lsp_manager()->running());
    set_code(0);
    ASSERT_TRUE(zun_test::wait_until([&] { return editor_at(*window, 0)->view()->diagnostics().size() == 1; }, 10000));
}

TEST_F(MainWindowLspTest, TheRootRestartsOnlyWhenItMovesToAnotherFolder) {
    const auto a = scratch.path("a");
    const auto b = scratch.path("b");
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    ASSERT_NE(window->side_panel().folders_panel(), nullptr);
    // Only a folder the panel shows can be the active root.
    window->side_panel().folders_panel()->add_root(qpath(a));
    window->side_panel().folders_panel()->add_root(qpath(b));
    window->side_panel().folders_panel()->set_active_root(qpath(a));
    settings().setValue("settings/lsp/enabled", true);
    ASSERT_TRUE(window->lsp().lsp_manager()->running());
    EXPECT_EQ(window->lsp().lsp_root(), qpath(a));
    auto started = fixture_fn<int (*)()>("fixture_lsp_started");
    const int before = started();

    window->side_panel().folders_panel()->set_active_root(qpath(a) + "/");
    window->side_panel().folders_panel()->set_active_root(qpath(a / "."));
    zun_test::wait_until([] { return false; }, 900);
    EXPECT_EQ(started(), before);

    // A burst ending in another folder: one restart.
    window->side_panel().folders_panel()->set_active_root(qpath(b));
    window->side_panel().folders_panel()->set_active_root(qpath(a));
    window->side_panel().folders_panel()->set_active_root(qpath(b));
    ASSERT_TRUE(zun_test::wait_until([&] { return started() > before; }, 10000));
    zun_test::wait_until([] { return false; }, 900);
    EXPECT_EQ(started(), before + 1);
    EXPECT_EQ(window->lsp().lsp_root(), qpath(b));
}

TEST_F(MainWindowLspTest, TheServerProgramIsLookedUpOnTheSearchPath) {
    auto command = fixture_fn<const char* (*)()>("fixture_lsp_last_command");
    const QString clangd = QStandardPaths::findExecutable("clangd");
    ASSERT_FALSE(clangd.isEmpty()) << "scripts/setup installs clangd";
    const QString not_found = "LSP: clangd not found in PATH (\"%1\") — diagnostics unavailable";
    struct Case {
        QString configured;
        QString passed;  // what the plug-in is given
        bool found;
    };
    const Case cases[] = {
        {"clangd", clangd, true},
        {clangd, clangd, true},
        {"zun-no-such-server", "zun-no-such-server", false},
        {qpath(scratch.path("missing/clangd")), qpath(scratch.path("missing/clangd")), false},
    };
    for (const Case& c : cases) {
        auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
        settings().setValue("settings/lsp/clangdPath", c.configured);
        settings().setValue("settings/lsp/enabled", true);
        ASSERT_TRUE(window->lsp().lsp_manager()->running()) << c.configured.toStdString();
        EXPECT_EQ(QString::fromUtf8(command()), c.passed);
        const QString shown = window->statusBar()->currentMessage();
        if (c.found) {
            EXPECT_FALSE(shown.contains("not found in PATH")) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, not_found.arg(c.configured));
            EXPECT_TRUE(message_lasts(window->statusBar(), 8000));
        }
        settings().setValue("settings/lsp/enabled", false);
    }
    settings().setValue("settings/lsp/clangdPath", "clangd");
}

TEST_F(MainWindowLspTest, ATypedErrorIsSquiggled250MsAfterTheLastKey) {
    const auto cpp = write("typed.cpp", "int main() {}");
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->resize(1000, 700);
    window->show();
    window->open_ways().open_paths({qpath(cpp)});
    EditorWidget* tab = editor_at(*window, 0);
    zun_app::TextView* view = tab->view();
    view->setFont(zun_test::view_test_font());
    settings().setValue("settings/lsp/enabled", true);
    ASSERT_TRUE(window->lsp().lsp_manager()->running());
    const int pid = fixture_fn<int (*)()>("fixture_lsp_last_pid")();
    auto changes = fixture_fn<int (*)()>("fixture_lsp_changes");
    QTest::qWait(100);
    EXPECT_EQ(squiggle_pixels(*view, 1), 0);

    const int before = changes();
    view->setFocus();
    view->reset_carets_to(tab->document()->table.size());
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, "// ERROR ");
    // Beyond ASCII the key carries only its text.
    for (const QString& typed : {QString::fromUtf8("ü"), QString::fromUtf8("ï"), QString(" "), QString::fromUtf8("😀")}) {
        QTest::sendKeyEvent(QTest::Press, view, Qt::Key_unknown, typed, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, view, Qt::Key_unknown, typed, Qt::NoModifier);
    }
    // Keys delivered in one burst: the notice waits for the quiet 250 ms.
    EXPECT_EQ(changes(), before);
    bool armed = false;
    for (const QTimer* timer : tab->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        armed = armed || (timer->isActive() && timer->interval() == EditorWidget::kLspSyncDelayMs);
    EXPECT_TRUE(armed);

    ASSERT_TRUE(zun_test::wait_until([&] { return view->diagnostics().size() == 1; }, 10000));
    EXPECT_EQ(changes(), before + 1) << "one notice for the burst";
    EXPECT_EQ(view->diagnostics()[0].line, 1u);
    EXPECT_EQ(view->diagnostics()[0].length, std::string("// ERROR üï 😀").size());
    QTest::qWait(50);
    EXPECT_GT(squiggle_pixels(*view, 1), 0);
    EXPECT_EQ(squiggle_pixels(*view, 0), 0);

    // Off: the child is gone and so are the squiggles.
    settings().setValue("settings/lsp/enabled", false);
    EXPECT_TRUE(process_gone(pid));
    EXPECT_TRUE(view->diagnostics().empty());
    QTest::qWait(50);
    EXPECT_EQ(squiggle_pixels(*view, 1), 0);
}

}  // namespace
