// The start-up's web plug-in step on a window (the window's plug-in binding): the first window's host binds
// the real plug-ins and its Plugins panel lists them as core rows; an empty
// path binds nothing but still refreshes the panel; a window made later
// keeps an empty host.
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/editor_tab/preview/web_preview_host.h"
#include "app/shell/plugins/plugins_panel.h"
#include "app/shell/window/main_window_parts.h"
#include "plugin_staging.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;

QStringList core_row_names(const PluginsPanel& panel) {
    QStringList names;
    for (const PluginRowInfo& row : panel.rows()) {
        if (row.core) names << row.id + " " + row.name + " " + row.version;
    }
    return names;
}

int core_badges(const PluginsPanel& panel) {
    int badges = 0;
    for (const QLabel* label : panel.findChildren<QLabel*>()) badges += label->text() == QLatin1String("core");
    return badges;
}

class WebPluginsStartupTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = dir_.path() / "webplugins";
        fs::create_directory(folder_);
        stage_plugin(folder_, ZUN_PAGEPAINT_PLUGIN, "pagepaint.so");
        stage_plugin(folder_, ZUN_DIAGRAM_PREVIEW_PLUGIN, "diagram_preview.so");
        stage_plugin(folder_, ZUN_HTML_VIEWER_PLUGIN, "html_viewer.so");
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    fs::path folder_;
};

TEST_F(WebPluginsStartupTest, TheFirstWindowBindsThePluginsAndListsThemAsCoreRows) {
    auto first = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    first->plugins().load_web_plugins(folder_);
    WebPreviewHost* host = first->web_preview_host();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->markdown_provider, nullptr);
    EXPECT_NE(host->html_provider, nullptr);
    PluginsPanel* panel = first->plugins().plugins_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(core_row_names(*panel), (QStringList{"org.zun.pagepaint WebView Renderer 1.0.0",
                                                   "org.zun.diagram_preview Markdown + Mermaid Preview 1.0.0",
                                                   "org.zun.html_viewer HTML Preview 1.0.0"}));
    EXPECT_EQ(core_badges(*panel), 3);

    // Only the start-up road loads web plug-ins: a later window's host stays
    // empty and its panel lists none.
    auto later = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    ASSERT_NE(later->web_preview_host(), nullptr);
    EXPECT_TRUE(later->web_preview_host()->metadata.isEmpty());
    EXPECT_EQ(later->web_preview_host()->markdown_provider, nullptr);
    EXPECT_EQ(later->web_preview_host()->html_provider, nullptr);
    ASSERT_NE(later->plugins().plugins_panel(), nullptr);
    EXPECT_TRUE(core_row_names(*later->plugins().plugins_panel()).isEmpty());
}

TEST_F(WebPluginsStartupTest, AnEmptyPathBindsNothingAndOnlyRefreshesThePanel) {
    auto window = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    PluginsPanel* panel = window->plugins().plugins_panel();
    ASSERT_NE(panel, nullptr);
    PluginRowInfo stale;
    stale.id = QStringLiteral("org.zun.stale");
    stale.name = QStringLiteral("Stale row");
    panel->set_plugins({stale});

    window->plugins().load_web_plugins(fs::path());
    EXPECT_TRUE(window->web_preview_host()->metadata.isEmpty());
    EXPECT_EQ(window->web_preview_host()->markdown_provider, nullptr);
    for (const PluginRowInfo& row : panel->rows()) EXPECT_NE(row.id, stale.id);
    EXPECT_EQ(core_badges(*panel), 0);
}

}  // namespace
}  // namespace zun_app
