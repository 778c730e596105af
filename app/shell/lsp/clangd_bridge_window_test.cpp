// The window with the shipped clangd plug-in and the real clangd: the error
// of a C++ tab is marked in its view, and typing the fix clears the mark.
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/editor_tab/editor/editor_widget.h"
#include "app/editor_tab/lsp/lsp_manager.h"
#include "app/settings_themes/settings/settings_store.h"
#include "app/shell/window/editor_tab_widget.h"
#include "app/shell/window/main_window_parts.h"
#include "app/text_view/view/text_view.h"
#include "editor/plugins/plugin_manager.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"
#include "tests/support/text_view_test_support.h"

namespace {

using zun_app::EditorWidget;
using zun_app::MainWindow;

TEST(ClangdBridgeWindowTest, AnErrorIsMarkedAndTypingTheFixClearsIt) {
    if (std::system("command -v clangd >/dev/null 2>&1") != 0) GTEST_SKIP() << "clangd is not installed";
    zun_test::TempSettingsProfile profile;
    ScratchDir plugins;
    ASSERT_NE(zun_app::plugin_manager().load_one(stage_plugin(plugins.path(), ZUN_CLANGD_BRIDGE_PLUGIN)), nullptr);
    ScratchDir scratch;
    const auto file = scratch.write("проверка.cpp", "// é 😀\r\nint main() { return 0; }\r\nint broken = ");

    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->show();  // keys go only to a view that shows
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->open_ways().open_paths({QString::fromStdString(file.string())});
    auto* tab = qobject_cast<EditorWidget*>(window->tabs()->widget(0));
    ASSERT_NE(tab, nullptr);
    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/lsp/enabled"), true);
    ASSERT_TRUE(window->lsp().lsp_manager()->running());

    ASSERT_TRUE(zun_test::wait_until([&] { return !tab->view()->diagnostics().empty(); }, 60000));
    EXPECT_EQ(tab->view()->diagnostics()[0].line, 2u);
    EXPECT_EQ(tab->view()->diagnostics()[0].severity, EDITOR_DIAGNOSTIC_ERROR);

    QTest::keyClick(tab->view(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(tab->view(), QStringLiteral("1;"));
    ASSERT_TRUE(zun_test::wait_until([&] { return tab->view()->diagnostics().empty(); }, 60000));

    zun_app::SettingsStore::instance().setValue(QStringLiteral("settings/lsp/enabled"), false);
    EXPECT_FALSE(window->lsp().lsp_manager()->running());
}

}  // namespace
