#include "app/shell/plugins/plugin_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/plugins/plugin_themes.h"
#include "editor/plugins/plugin_manager.h"
#include "plugin_staging.h"
#include "qt_message_capture.h"
#include "scratch_dir.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const QVersionNumber kRunning(6, 4, 2);

std::vector<std::string> loaded_ids(const editor::PluginManager& manager) {
    std::vector<std::string> ids;
    for (const editor::LoadedPlugin& plugin : manager.plugins()) ids.emplace_back(editor::plugin_id(plugin));
    return ids;
}

std::vector<std::string> loaded_names(const editor::PluginManager& manager) {
    std::vector<std::string> names;
    for (const editor::LoadedPlugin& plugin : manager.plugins()) names.push_back(plugin.path.filename().string());
    return names;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class PluginScanTest : public testing::Test {
protected:
    PluginScanTest() {
        folder_ = dir_.path("PlugIns");
        fs::create_directory(folder_);
        fs::permissions(folder_, fs::perms(0755));
    }

    fs::path stage(const char* fixture, const std::string& name = {}) { return stage_plugin(folder_, fixture, name); }

    // Scans with standard error captured; gives what the manager printed.
    std::string scan(editor::PluginManager& manager) {
        CaptureStderr();
        load_plugin_folder(manager, folder_, kRunning);
        return GetCapturedStderr();
    }

    ScratchDir dir_;
    fs::path folder_;
    zun_test::QtMessageCapture qt_messages_;
};

TEST_F(PluginScanTest, EachBrokenFixtureIsReportedByTheManagerAndOnlyGoodOnesLoad) {
    stage(ZUN_FIXTURE_VALID_PLUGIN);
    stage(ZUN_FIXTURE_NO_ENTRY_PLUGIN);
    stage(ZUN_FIXTURE_NULL_DESCRIPTOR_PLUGIN);
    stage(ZUN_FIXTURE_VERSION20_PLUGIN);
    stage(ZUN_FIXTURE_DUPLICATE_FIRST_PLUGIN);
    stage(ZUN_FIXTURE_DUPLICATE_SECOND_PLUGIN);
    stage(ZUN_FIXTURE_INIT_FAILS_PLUGIN);
    stage(ZUN_FIXTURE_THEME_PLUGIN);
    stage(ZUN_FIXTURE_BROKEN_THEME_PLUGIN);

    editor::PluginManager manager;
    const std::string out = scan(manager);
    // File-name order: broken_theme, duplicate_first, theme, valid.
    EXPECT_EQ(loaded_ids(manager), (std::vector<std::string>{"org.zun.test.broken_theme", "org.zun.test.duplicate",
                                                              "org.zun.test.theme", "org.zun.test.valid"}))
        << out;
    EXPECT_NE(out.find("Missing editor_plugin_register in " + (folder_ / "no_entry_plugin.so").string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("editor_plugin_register returned null in "), std::string::npos) << out;
    EXPECT_NE(out.find("[ERROR][org.zun.test.v20] Plugin API version mismatch"), std::string::npos) << out;
    EXPECT_NE(out.find("[WARN][org.zun.test.duplicate] Plugin with this id is already loaded"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[ERROR][org.zun.test.init_fails] initialize() failed"), std::string::npos) << out;
    EXPECT_TRUE(qt_messages_.warnings().isEmpty()) << qt_messages_.warnings().join('\n').toStdString();

    // The broken theme stays loaded but offers nothing, with one warning.
    const std::vector<ThemeDocument> themes = collect_plugin_themes(manager);
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(themes.front().id, "fixture-paper");
    ASSERT_EQ(qt_messages_.warnings().size(), 1);
    EXPECT_TRUE(qt_messages_.warnings().front().startsWith("Theme plugin org.zun.test.broken_theme: "))
        << qt_messages_.warnings().front().toStdString();

    // A switched-off theme plug-in offers no theme either.
    manager.set_enabled("org.zun.test.theme", false);
    EXPECT_TRUE(collect_plugin_themes(manager).empty());
}

TEST_F(PluginScanTest, OnlyFilesWithTheExactSuffixCountAndLinksAreFollowed) {
    stage(ZUN_FIXTURE_VALID_PLUGIN, "UPPER.SO");
    stage(ZUN_FIXTURE_READER_PLUGIN, "reader.so.txt");
    fs::create_directory(folder_ / "x.so");
    ScratchDir::write_to(folder_ / "lone.json", R"({"qt":{"version":"1.0"}})");
    const fs::path elsewhere = dir_.path("elsewhere");
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms(0755));
    fs::create_symlink(stage_plugin(elsewhere, ZUN_FIXTURE_THEME_PLUGIN), folder_ / "linked.so");

    editor::PluginManager manager;
    const std::string out = scan(manager);
    EXPECT_EQ(loaded_names(manager), std::vector<std::string>{"linked.so"}) << out;
    EXPECT_EQ(out.find("UPPER"), std::string::npos) << out;
    EXPECT_EQ(out.find("reader.so.txt"), std::string::npos) << out;
    EXPECT_EQ(out.find("x.so"), std::string::npos) << out;
    EXPECT_EQ(out.find("lone"), std::string::npos) << out;
    EXPECT_TRUE(qt_messages_.all().isEmpty()) << qt_messages_.all().join('\n').toStdString();
}

TEST_F(PluginScanTest, ALoadOrderByFileNameDecidesWhichDuplicateWins) {
    // The second fixture (with an initialize) is named to sort first.
    stage(ZUN_FIXTURE_DUPLICATE_FIRST_PLUGIN, "zz_dup.so");
    stage(ZUN_FIXTURE_DUPLICATE_SECOND_PLUGIN, "aa_dup.so");
    stage(ZUN_FIXTURE_VALID_PLUGIN, "mm_valid.so");

    editor::PluginManager manager;
    const std::string out = scan(manager);
    EXPECT_EQ(loaded_names(manager), (std::vector<std::string>{"aa_dup.so", "mm_valid.so"})) << out;
    EXPECT_NE(out.find("initialize ran"), std::string::npos) << out;
}

TEST_F(PluginScanTest, AManifestForAnotherQtKeepsThePluginOutWithOneWarning) {
    stage(ZUN_FIXTURE_VALID_PLUGIN);
    stage(ZUN_FIXTURE_THEME_PLUGIN);
    ScratchDir::write_to(folder_ / "valid_plugin.json", R"({"qt":{"version":"6.5.0"}})");
    ScratchDir::write_to(folder_ / "theme_plugin.json", R"({"qt":{"version":"6.4.0"}})");

    editor::PluginManager manager;
    const std::string out = scan(manager);
    EXPECT_EQ(loaded_names(manager), std::vector<std::string>{"theme_plugin.so"}) << out;
    ASSERT_EQ(qt_messages_.warnings().size(), 1);
    EXPECT_EQ(qt_messages_.warnings().front(), QString::fromStdString("Skipping plugin built against an incompatible Qt: " +
                                                                      (folder_ / "valid_plugin.so").string()));
    // The skipped file was never opened.
    EXPECT_FALSE(plugin_file_loaded(folder_ / "valid_plugin.so"));
}

TEST_F(PluginScanTest, FilesOthersCouldChangeAreSkippedWithOneWarningEach) {
    stage(ZUN_FIXTURE_VALID_PLUGIN);
    const fs::path group_writable = stage(ZUN_FIXTURE_THEME_PLUGIN);
    fs::permissions(group_writable, fs::perms(0664));
    const fs::path foreign = stage(ZUN_FIXTURE_READER_PLUGIN);
    const bool can_chown = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;

    editor::PluginManager manager;
    const std::string out = scan(manager);
    std::vector<std::string> expected{"valid_plugin.so"};
    if (!can_chown) expected.insert(expected.begin(), "reader_plugin.so");
    EXPECT_EQ(loaded_names(manager), expected) << out;
    EXPECT_EQ(count_of(out, "[WARN][PluginManager] Skipping " + group_writable.string() +
                                ": writable by group or others"),
              1u)
        << out;
    if (can_chown) {
        EXPECT_EQ(count_of(out, "[WARN][PluginManager] Skipping " + foreign.string() + ": owned by another user"),
                  1u)
            << out;
    }
    EXPECT_FALSE(plugin_file_loaded(group_writable));
}

TEST_F(PluginScanTest, AMissingFolderIsReportedAndLoadsNothing) {
    editor::PluginManager manager;
    const fs::path missing = dir_.path("no such folder");
    CaptureStderr();
    load_plugin_folder(manager, missing, kRunning);
    load_plugin_folder(manager, stage(ZUN_FIXTURE_VALID_PLUGIN), kRunning);  // a file, not a folder
    GetCapturedStderr();
    EXPECT_TRUE(manager.plugins().empty());
    ASSERT_EQ(qt_messages_.warnings().size(), 2);
    EXPECT_EQ(qt_messages_.warnings().at(0), QString::fromStdString("Plugin directory not found: " + missing.string()));
    EXPECT_TRUE(qt_messages_.warnings().at(1).startsWith("Plugin directory not found: "));
}

}  // namespace
}  // namespace zun_app
