// "Refresh UE clangd Config" in a window, with the shipped generator plug-in
// and a game folder written on disk.
#include <QAction>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "app/shell/window/main_window_parts.h"
#include "editor/plugins/plugin_manager.h"
#include "plugins/unreal_clangd_config/game_tree_fixture.h"
#include "tests/support/plugin_staging.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/temp_settings_profile.h"

namespace {

using zun_app::MainWindow;

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

TEST(UnrealConfigRefreshTest, TheCommandWritesTheConfigurationOnceAndThenSaysItIsCurrent) {
    zun_test::TempSettingsProfile profile;
    ScratchDir plugins;
    ASSERT_NE(zun_app::plugin_manager().load_one(stage_plugin(plugins.path(), ZUN_UE_CONFIG_PLUGIN)), nullptr);
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Игра");

    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    window->open_ways().open_paths({qpath(tree.source)});
    auto* refresh = window->findChild<QAction*>(QStringLiteral("refreshClangdConfig"));
    ASSERT_NE(refresh, nullptr);

    refresh->trigger();
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("UE: .clangd generated from the UBT project — clangd is now accurate"));
    const std::string written = ScratchDir::read(tree.clangd);
    EXPECT_NE(written.find("    - '/std:c++20'\n"), std::string::npos) << written;

    window->statusBar()->clearMessage();
    refresh->trigger();
    EXPECT_EQ(window->statusBar()->currentMessage(), QStringLiteral("UE: .clangd is already up to date"));
    EXPECT_EQ(ScratchDir::read(tree.clangd), written);

    const struct ::timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.vcxproj.c_str(), times, 0), 0);
    refresh->trigger();
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("UE: .clangd generated from the UBT project — clangd is now accurate"));
}

}  // namespace
