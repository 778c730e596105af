#include "app/shell/plugins/plugin_load_decision.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace zun_app {
namespace {

namespace fs = std::filesystem;

// The running version is an argument, so the rule is shown against 6.5.x
// whatever Qt this test runs on.
TEST(PluginManifestDecision, OnlyAnotherMajorOrMinorReleaseSkips) {
    struct Case {
        const char* manifest;
        int decision;
    };
    const Case cases[] = {
        {R"({"qt":{"version":"6.5.3"}})", kLoadPlugin},
        {R"({"qt":{"version":"6.5.0"}})", kLoadPlugin},
        {R"({"qt":{"version":"6.5"}})", kLoadPlugin},
        {R"({"qt":{"version":"6.5.9-beta2"}, "other":{"qt":1}})", kLoadPlugin},
        {R"({"qt":{"version":"6.4.3"}})", kSkipPluginOtherQt},
        {R"({"qt":{"version":"6.6"}})", kSkipPluginOtherQt},
        {R"({"qt":{"version":"7.5"}})", kSkipPluginOtherQt},
        {R"({"qt":{"version":"6"}})", kSkipPluginOtherQt},  // minor 0 against 5
        {R"({"qt":{"version":"v6.4"}})", kLoadPlugin},      // does not begin with a number
        {R"({"qt":{"version":""}})", kLoadPlugin},
        {R"({"qt":{"version":6.4}})", kLoadPlugin},  // a number, not a string
        {R"({"qt":{}})", kLoadPlugin},
        {R"({"qt":"6.4.3"})", kLoadPlugin},  // "qt" a string, not an object
        {R"(["qt"])", kLoadPlugin},
        {R"({"qt":{"version":"6.4.3")", kLoadPlugin},  // malformed
        {"\xEF\xBB\xBF\xFF\xFE", kLoadPlugin},
        {"", kLoadPlugin},
    };
    const QVersionNumber running(6, 5, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(plugin_manifest_decision(QByteArray(c.manifest), running), c.decision) << c.manifest;
    }
    // A running version without a minor number counts as minor 0.
    EXPECT_EQ(plugin_manifest_decision(R"({"qt":{"version":"6.0.2"}})", QVersionNumber(6)), kLoadPlugin);
    EXPECT_EQ(plugin_manifest_decision(R"({"qt":{"version":"6.1"}})", QVersionNumber(6)), kSkipPluginOtherQt);
}

TEST(DecidePluginLoad, ReadsTheManifestBesideThePluginFile) {
    ScratchDir dir;
    const QVersionNumber running(6, 5, 1);
    const fs::path plugin = dir.write("markdown_codec.so", "");
    EXPECT_EQ(decide_plugin_load(plugin, running), kLoadPlugin);  // no manifest

    dir.write("markdown_codec.json", R"({"qt":{"version":"6.4.3"}})");
    EXPECT_EQ(decide_plugin_load(plugin, running), kSkipPluginOtherQt);
    dir.write("markdown_codec.json", R"({"qt":{"version":"6.5.0"}})");
    EXPECT_EQ(decide_plugin_load(plugin, running), kLoadPlugin);

    // Only the extension is replaced: a dotted name keeps its other dots.
    const fs::path dotted = dir.write("my.codec.so", "");
    dir.write("my.codec.json", R"({"qt":{"version":"7.0"}})");
    dir.write("my.json", R"({"qt":{"version":"6.5"}})");
    EXPECT_EQ(decide_plugin_load(dotted, running), kSkipPluginOtherQt);

    // A folder in the manifest's place is no manifest.
    const fs::path beside_folder = dir.write("folder_case.so", "");
    fs::create_directory(dir.path("folder_case.json"));
    EXPECT_EQ(decide_plugin_load(beside_folder, running), kLoadPlugin);

    // An unreadable manifest loads the plug-in (root reads it all the same).
    const fs::path locked = dir.write("locked.so", "");
    const fs::path manifest = dir.write("locked.json", R"({"qt":{"version":"6.6"}})");
    fs::permissions(manifest, fs::perms::none);
    if (::geteuid() != 0) EXPECT_EQ(decide_plugin_load(locked, running), kLoadPlugin);
    fs::permissions(manifest, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace zun_app
