#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/settings_themes/themes/theme_manager.h"
#include "app/settings_themes/widgets/elided_label.h"
#include "app/settings_themes/widgets/toggle_switch.h"
#include "app/shell/plugins/plugins_panel.h"
#include "app/shell/window/main_window_parts.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "qt_message_capture.h"
#include "scratch_dir.h"
#include "temp_settings_profile.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const char kDisabledKey[] = "plugins/disabled";

QStringList stored_disabled() {
    return QSettings().value(kDisabledKey).toStringList();
}

QStringList row_ids(const PluginsPanel& panel) {
    QStringList ids;
    for (const PluginRowInfo& row : panel.rows()) ids << row.id;
    return ids;
}

// The switch of the panel row whose name label reads `name`.
ToggleSwitch* switch_of(PluginsPanel& panel, const QString& name) {
    for (QWidget* row : panel.findChildren<QWidget*>(QStringLiteral("pluginRow"))) {
        if (!row->isVisibleTo(&panel)) continue;
        auto* label = row->findChild<ElidedLabel*>(QStringLiteral("pluginName"));
        if (label != nullptr && label->full_text() == name) return row->findChild<ToggleSwitch*>();
    }
    return nullptr;
}

// A window whose process-wide plug-in manager starts and ends empty, in a
// settings profile and a plug-in folder of its own.
class MainWindowPluginsTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = dir_.path("PlugIns");
        fs::create_directory(folder_);
        fs::permissions(folder_, fs::perms(0755));
        QDir::setCurrent(QString::fromStdString(dir_.path().string()));
        window_ = std::make_unique<MainWindow>(nullptr, MainWindow::Folders::Empty);
    }
    void TearDown() override {
        window_.reset();
        editor::PluginManager& manager = zun_app::plugin_manager();
        for (const char* id : {"org.zun.test.theme", "org.zun.test.reader", "org.zun.test.valid", "org.zun.test.gone"})
            manager.set_enabled(id, true);
        manager.unload_all();
        ThemeManager::instance().setPluginThemes({});
    }

    void load() {
        CaptureStderr();
        window_->plugins().load_plugins(folder_);
        GetCapturedStderr();
    }

    zun_test::TempSettingsProfile profile_;
    ScratchDir dir_;
    fs::path folder_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowPluginsTest, SwitchedOffPluginsLoadGetARowWithTheSwitchOffAndAreNeverFound) {
    stage_plugin(folder_, ZUN_FIXTURE_READER_PLUGIN);
    stage_plugin(folder_, ZUN_FIXTURE_THEME_PLUGIN);
    stage_plugin(folder_, ZUN_FIXTURE_VALID_PLUGIN);
    stage_plugin(folder_, ZUN_FIXTURE_NO_ENTRY_PLUGIN);
    stage_plugin(folder_, ZUN_FIXTURE_INIT_FAILS_PLUGIN);
    QSettings().setValue(kDisabledKey, QStringList{"org.zun.test.reader", "org.zun.test.theme", "org.zun.test.gone"});

    load();
    editor::PluginManager& manager = zun_app::plugin_manager();
    ASSERT_EQ(manager.plugins().size(), 3u);  // switched-off ones are loaded all the same
    EXPECT_EQ(window_->statusBar()->currentMessage(), "Plugins loaded: 3");
    EXPECT_EQ(manager.find_format_reader("csv"), nullptr);
    EXPECT_FALSE(manager.is_enabled("org.zun.test.gone"));  // not loaded, still kept off
    EXPECT_EQ(ThemeManager::instance().plugin_theme("fixture-paper"), nullptr);

    PluginsPanel* panel = window_->plugins().plugins_panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(row_ids(*panel), (QStringList{"org.zun.test.reader", "org.zun.test.theme", "org.zun.test.valid"}));
    EXPECT_FALSE(panel->rows().at(0).enabled);
    EXPECT_FALSE(panel->rows().at(1).enabled);
    EXPECT_TRUE(panel->rows().at(2).enabled);
    ToggleSwitch* reader = switch_of(*panel, "Reader fixture");
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->isChecked());

    // Switching it on takes effect at once and leaves the list.
    reader->click();
    EXPECT_NE(manager.find_format_reader("csv"), nullptr);
    EXPECT_EQ(stored_disabled(), (QStringList{"org.zun.test.theme", "org.zun.test.gone"}));
    EXPECT_TRUE(panel->rows().at(0).enabled);
}

TEST_F(MainWindowPluginsTest, OffThenOnLeavesTheIdOutOfTheListAndItIsNeverThereTwice) {
    stage_plugin(folder_, ZUN_FIXTURE_READER_PLUGIN);
    load();
    PluginsPanel* panel = window_->plugins().plugins_panel();
    ToggleSwitch* reader = switch_of(*panel, "Reader fixture");
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->isChecked());

    reader->click();
    EXPECT_EQ(stored_disabled(), QStringList{"org.zun.test.reader"});
    EXPECT_EQ(zun_app::plugin_manager().find_format_reader("tsv"), nullptr);
    window_->plugins().on_plugin_toggled("org.zun.test.reader", false);  // a second report of the same state
    EXPECT_EQ(stored_disabled(), QStringList{"org.zun.test.reader"});

    // A theme change rebuilds the rows; the switch keeps its new state.
    emit ThemeManager::instance().themeChanged();
    panel->rebuild();
    reader = switch_of(*panel, "Reader fixture");
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->isChecked());

    reader->click();
    EXPECT_TRUE(stored_disabled().isEmpty());
    EXPECT_NE(zun_app::plugin_manager().find_format_reader("tsv"), nullptr);
}

TEST_F(MainWindowPluginsTest, SwitchingOffTheActiveThemesPluginFallsBackToABuiltInThemeAtOnce) {
    stage_plugin(folder_, ZUN_FIXTURE_THEME_PLUGIN);
    load();
    ThemeManager& themes = ThemeManager::instance();
    ASSERT_NE(themes.plugin_theme("fixture-paper"), nullptr);
    themes.setTheme("fixture-paper");
    ASSERT_EQ(themes.themeId(), "fixture-paper");

    ToggleSwitch* toggle = switch_of(*window_->plugins().plugins_panel(), QString::fromUtf8("Paper · Gradients"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_EQ(themes.plugin_theme("fixture-paper"), nullptr);
    EXPECT_NE(themes.themeId(), "fixture-paper");
    EXPECT_EQ(stored_disabled(), QStringList{"org.zun.test.theme"});

    toggle->click();
    EXPECT_NE(themes.plugin_theme("fixture-paper"), nullptr);
}

TEST_F(MainWindowPluginsTest, AMissingFolderStillRunsTheFollowUpSteps) {
    zun_test::QtMessageCapture messages;
    folder_ = dir_.path("missing");
    load();
    EXPECT_TRUE(messages.warnings().contains(
        QString::fromStdString("Plugin directory not found: " + folder_.string())))
        << messages.warnings().join('\n').toStdString();
    EXPECT_EQ(window_->statusBar()->currentMessage(), "Plugins loaded: 0");
    PluginsPanel* panel = window_->plugins().plugins_panel();
    EXPECT_TRUE(panel->rows().isEmpty());
    QStringList empty_texts;
    for (QLabel* label : panel->findChildren<QLabel*>(QStringLiteral("pluginEmpty"))) {
        if (label->isVisibleTo(panel)) empty_texts << label->text();
    }
    EXPECT_EQ(empty_texts, (QStringList{"No plugins loaded", "WASM tier not available yet"}));
}

TEST_F(MainWindowPluginsTest, AStoredListOfAnotherTypeSwitchesNothingOff) {
    stage_plugin(folder_, ZUN_FIXTURE_READER_PLUGIN);
    QSettings().setValue(kDisabledKey, 42);
    load();
    EXPECT_TRUE(zun_app::plugin_manager().is_enabled("org.zun.test.reader"));
    // A one-element list is read back from the settings file as one string.
    QSettings().setValue(kDisabledKey, QStringList{"org.zun.test.reader"});
    QSettings().sync();
    window_->plugins().on_plugin_toggled("org.zun.test.valid", false);
    EXPECT_EQ(stored_disabled(), (QStringList{"org.zun.test.reader", "org.zun.test.valid"}));
}

}  // namespace
}  // namespace zun_app
