#include "editor/plugins/plugin_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/plugins/plugin_directory.h"
#include "plugin_staging.h"
#include "scratch_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

class PluginManagerTest : public testing::Test {
protected:
    fs::path stage(const char* fixture, const std::string& name = {}) {
        return stage_plugin(dir_.path(), fixture, name);
    }

    // Runs `load` with standard error captured and gives what it printed.
    template <typename Load>
    std::string logged(Load load) {
        CaptureStderr();
        load();
        return GetCapturedStderr();
    }

    ScratchDir dir_;
};

TEST_F(PluginManagerTest, ValidPluginLoadsWithOneLineAndOffersNothing) {
    PluginManager manager;
    fs::path file = stage(ZUN_FIXTURE_VALID_PLUGIN);
    const LoadedPlugin* plugin = nullptr;
    EXPECT_EQ(logged([&] { plugin = manager.load_one(file); }),
              "[INFO][org.zun.test.valid] Loaded valid_plugin.so\n");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->path, file);
    EXPECT_NE(plugin->handle, nullptr);
    ASSERT_NE(plugin->info, nullptr);
    EXPECT_EQ(plugin->info->api_version, 19u);
    EXPECT_EQ(plugin_id(*plugin), "org.zun.test.valid");
    ASSERT_EQ(manager.plugins().size(), 1u);
    EXPECT_EQ(&manager.plugins().front(), plugin);

    EXPECT_EQ(manager.find_format_reader("csv"), nullptr);
    EXPECT_EQ(manager.find_vcs_provider(), nullptr);
    EXPECT_EQ(manager.find_lsp(), nullptr);
    EXPECT_EQ(manager.find_project_config(), nullptr);
    manager.unload_all();
    EXPECT_TRUE(manager.plugins().empty());
    EXPECT_FALSE(plugin_file_loaded(file));
}

TEST_F(PluginManagerTest, RefusedFilesLogOneLineLeaveTheListAndAreClosed) {
    struct Case {
        const char* fixture;   // null: a file of random bytes
        std::string expected;  // the whole line; "<path>" stands for the file's path
        bool prefix_only;      // the loader's own error text follows
    };
    const std::vector<Case> cases = {
        {ZUN_FIXTURE_VERSION18_PLUGIN, "[ERROR][org.zun.test.v18] Plugin API version mismatch — refusing to load.\n",
         false},
        {ZUN_FIXTURE_VERSION20_PLUGIN, "[ERROR][org.zun.test.v20] Plugin API version mismatch — refusing to load.\n",
         false},
        {ZUN_FIXTURE_NO_ENTRY_PLUGIN, "[ERROR][PluginManager] Missing editor_plugin_register in <path>\n", false},
        {ZUN_FIXTURE_NULL_DESCRIPTOR_PLUGIN, "[ERROR][PluginManager] editor_plugin_register returned null in <path>\n",
         false},
        {ZUN_FIXTURE_INIT_FAILS_PLUGIN,
         "[INFO][org.zun.test.init_fails] initialize ran\n[ERROR][org.zun.test.init_fails] initialize() failed\n",
         false},
        {nullptr, "[ERROR][PluginManager] Failed to open <path>: ", true},
    };

    PluginManager manager;
    const LoadedPlugin* first = manager.load_one(stage(ZUN_FIXTURE_VALID_PLUGIN));
    ASSERT_NE(first, nullptr);
    for (const Case& c : cases) {
        fs::path file;
        if (c.fixture != nullptr) {
            file = stage(c.fixture);
        } else {
            file = dir_.write("x.so", "\x7f" "ELF but not really");
            fs::permissions(file, fs::perms(0644));
        }
        SCOPED_TRACE(file.string());
        std::string expected = c.expected;
        if (size_t at = expected.find("<path>"); at != std::string::npos) expected.replace(at, 6, file.string());
        const LoadedPlugin* plugin = first;
        std::string out = logged([&] { plugin = manager.load_one(file); });
        EXPECT_EQ(plugin, nullptr);
        if (c.prefix_only) {
            EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        } else {
            EXPECT_EQ(out, expected);
        }
        EXPECT_FALSE(plugin_file_loaded(file));
        ASSERT_EQ(manager.plugins().size(), 1u);
        EXPECT_EQ(&manager.plugins().front(), first);
    }

    fs::path missing = dir_.path("missing.so");
    EXPECT_EQ(logged([&] { EXPECT_EQ(manager.load_one(missing), nullptr); }),
              "[ERROR][PluginManager] Failed to open " + missing.string() + ": No such file or directory\n");
    EXPECT_EQ(manager.plugins().size(), 1u);
}

TEST_F(PluginManagerTest, DuplicateIdIsRefusedBeforeItsInitializeRuns) {
    PluginManager manager;
    ASSERT_NE(manager.load_one(stage(ZUN_FIXTURE_DUPLICATE_FIRST_PLUGIN)), nullptr);
    fs::path second = stage(ZUN_FIXTURE_DUPLICATE_SECOND_PLUGIN);
    EXPECT_EQ(logged([&] { EXPECT_EQ(manager.load_one(second), nullptr); }),
              "[WARN][org.zun.test.duplicate] Plugin with this id is already loaded — skipping duplicate.\n");
    EXPECT_EQ(manager.plugins().size(), 1u);
    EXPECT_FALSE(plugin_file_loaded(second));
}

TEST_F(PluginManagerTest, DuplicateInAFolderKeepsTheFirstByFileNameWhateverTheListing) {
    // Created in the opposite of name order, so that a listing in creation
    // order would pick the other file.
    for (int round = 0; round < 2; ++round) {
        fs::path folder = dir_.path(round == 0 ? "plugins_a" : "plugins_b");
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms(0755));
        const char* first_name = round == 0 ? "z_first.so" : "a_first.so";
        const char* second_name = round == 0 ? "a_second.so" : "z_second.so";
        stage_plugin(folder, ZUN_FIXTURE_DUPLICATE_FIRST_PLUGIN, first_name);
        stage_plugin(folder, ZUN_FIXTURE_DUPLICATE_SECOND_PLUGIN, second_name);
        const std::string winner = std::min(std::string(first_name), std::string(second_name));

        PluginManager manager;
        std::string out = logged([&] { manager.load_directory(folder); });
        ASSERT_EQ(manager.plugins().size(), 1u);
        EXPECT_EQ(manager.plugins().front().path.filename(), winner);
        EXPECT_NE(out.find("skipping duplicate"), std::string::npos) << out;
        // Only the second fixture has an initialize; it runs when it wins.
        EXPECT_EQ(out.find("initialize ran") != std::string::npos, winner == second_name) << out;
    }
}

TEST_F(PluginManagerTest, NullIdLoadsUnderAreaQuestionMarkAndIsNeverADuplicate) {
    PluginManager manager;
    fs::path file = stage(ZUN_FIXTURE_NULL_ID_PLUGIN);
    EXPECT_EQ(logged([&] { EXPECT_NE(manager.load_one(file), nullptr); }), "[INFO][?] Loaded null_id_plugin.so\n");
    EXPECT_NE(manager.load_one(stage(ZUN_FIXTURE_NULL_ID_PLUGIN, "null_id_copy.so")), nullptr);
    EXPECT_EQ(manager.plugins().size(), 2u);
    EXPECT_EQ(plugin_id(manager.plugins().front()), "");
}

TEST_F(PluginManagerTest, PointersStayValidWhileMorePluginsLoad) {
    PluginManager manager;
    fs::path file = stage(ZUN_FIXTURE_NULL_ID_PLUGIN);
    const LoadedPlugin* first = manager.load_one(file);
    ASSERT_NE(first, nullptr);
    CaptureStderr();
    for (int i = 0; i < 200; ++i) ASSERT_NE(manager.load_one(file), nullptr);
    GetCapturedStderr();
    EXPECT_EQ(&manager.plugins().front(), first);
    EXPECT_EQ(first->path, file);
    EXPECT_EQ(first->info, manager.plugins().back().info);
}

TEST_F(PluginManagerTest, ShutdownRunsNewestFirst) {
    std::vector<fs::path> files = {stage(ZUN_FIXTURE_SHUTDOWN_A_PLUGIN), stage(ZUN_FIXTURE_SHUTDOWN_B_PLUGIN),
                                   stage(ZUN_FIXTURE_SHUTDOWN_C_PLUGIN)};
    const std::string expected =
        "[INFO][org.zun.test.shutdown_c] shutdown\n"
        "[INFO][org.zun.test.shutdown_b] shutdown\n"
        "[INFO][org.zun.test.shutdown_a] shutdown\n";

    // Explicit unloading shuts down and closes every file.
    {
        PluginManager manager;
        CaptureStderr();
        for (const auto& file : files) ASSERT_NE(manager.load_one(file), nullptr);
        GetCapturedStderr();
        EXPECT_EQ(logged([&] { manager.unload_all(); }), expected);
        EXPECT_TRUE(manager.plugins().empty());
        for (const auto& file : files) EXPECT_FALSE(plugin_file_loaded(file));
    }

    // At the manager's end (process exit) the files stay mapped.
    auto manager = std::make_unique<PluginManager>();
    CaptureStderr();
    for (const auto& file : files) ASSERT_NE(manager->load_one(file), nullptr);
    GetCapturedStderr();
    EXPECT_EQ(logged([&] { manager.reset(); }), expected);
    for (const auto& file : files) EXPECT_TRUE(plugin_file_loaded(file));
}

TEST_F(PluginManagerTest, LoadDirectoryTakesOnlyTopLevelFilesWithTheExactSuffix) {
    fs::path folder = dir_.path("plugins");
    fs::create_directories(folder / "nested");
    fs::permissions(folder, fs::perms(0755));
    stage_plugin(folder, ZUN_FIXTURE_VALID_PLUGIN);
    stage_plugin(folder, ZUN_FIXTURE_READER_PLUGIN);
    stage_plugin(folder, ZUN_FIXTURE_CATALOG_A_PLUGIN, "UPPER.SO");
    stage_plugin(folder, ZUN_FIXTURE_CATALOG_B_PLUGIN, "catalog.so.txt");
    stage_plugin(folder / "nested", ZUN_FIXTURE_NULL_ID_PLUGIN);
    fs::create_symlink(folder / "reader_plugin.so", folder / "linked.so");

    const std::vector<fs::path> expected = {folder / "linked.so", folder / "reader_plugin.so",
                                            folder / "valid_plugin.so"};
    EXPECT_EQ(plugin_files_in(folder), expected);

    PluginManager manager;
    std::string out = logged([&] { manager.load_directory(folder); });
    // The link is the reader under another name: its id is a duplicate.
    ASSERT_EQ(manager.plugins().size(), 2u) << out;
    EXPECT_NE(out.find("Loaded valid_plugin.so"), std::string::npos) << out;
    EXPECT_EQ(out.find("UPPER"), std::string::npos) << out;
    EXPECT_EQ(out.find("null_id"), std::string::npos) << out;
}

TEST_F(PluginManagerTest, LoadDirectoryOnAFileLoadsNothing) {
    fs::path file = stage(ZUN_FIXTURE_VALID_PLUGIN);
    PluginManager manager;
    EXPECT_EQ(logged([&] { manager.load_directory(file); }),
              "[WARN][PluginManager] Not a directory: " + file.string() + "\n");
    EXPECT_TRUE(manager.plugins().empty());
}

TEST_F(PluginManagerTest, FilesOthersCanChangeAreSkippedWithoutRunningThem) {
    PluginManager manager;

    fs::path group_writable = stage(ZUN_FIXTURE_VALID_PLUGIN, "group.so");
    fs::permissions(group_writable, fs::perms(0664));
    fs::path world_writable = stage(ZUN_FIXTURE_VALID_PLUGIN, "world.so");
    fs::permissions(world_writable, fs::perms(0646));
    for (const auto& file : {group_writable, world_writable}) {
        EXPECT_EQ(logged([&] { EXPECT_EQ(manager.load_one(file), nullptr); }),
                  "[WARN][PluginManager] Skipping " + file.string() + ": writable by group or others\n");
        EXPECT_FALSE(plugin_file_loaded(file));
    }

    // A folder others can write to: neither its files nor the folder load.
    fs::path open_folder = dir_.path("open");
    fs::create_directory(open_folder);
    fs::path inside = stage_plugin(open_folder, ZUN_FIXTURE_VALID_PLUGIN);
    fs::permissions(open_folder, fs::perms(0777));
    EXPECT_EQ(logged([&] { EXPECT_EQ(manager.load_one(inside), nullptr); }),
              "[WARN][PluginManager] Skipping " + inside.string() + ": folder " + open_folder.string() +
                  " is writable by group or others\n");
    EXPECT_EQ(logged([&] { manager.load_directory(open_folder); }),
              "[WARN][PluginManager] Skipping plug-in folder " + open_folder.string() +
                  ": writable by group or others\n");

    // A link from a safe folder into that folder is judged by its target's.
    fs::path link = dir_.path("link.so");
    fs::create_symlink(inside, link);
    std::string out = logged([&] { EXPECT_EQ(manager.load_one(link), nullptr); });
    EXPECT_EQ(out.rfind("[WARN][PluginManager] Skipping " + link.string() + ": folder ", 0), 0u) << out;
    EXPECT_FALSE(plugin_file_loaded(inside));

    // Owned by another user than root or the one running the program.
    if (::geteuid() == 0) {
        fs::path foreign = stage(ZUN_FIXTURE_VALID_PLUGIN, "foreign.so");
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(logged([&] { EXPECT_EQ(manager.load_one(foreign), nullptr); }),
                  "[WARN][PluginManager] Skipping " + foreign.string() + ": owned by another user\n");
    }
    EXPECT_TRUE(manager.plugins().empty());
}

TEST(PluginDirectory, DerivedFromTheExecutableLocation) {
    EXPECT_EQ(plugin_directory_for_executable("/opt/zun/bin/zun"), fs::path("/opt/zun/PlugIns"));
    EXPECT_EQ(plugin_directory_for_executable("/build/bin/../bin/zun"), fs::path("/build/PlugIns"));
    fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(default_plugin_directory(), (self.parent_path().parent_path() / "PlugIns").lexically_normal());
}

class PluginFinderTest : public PluginManagerTest {
protected:
    void SetUp() override {
        a_path_ = stage(ZUN_FIXTURE_CATALOG_A_PLUGIN);
        b_path_ = stage(ZUN_FIXTURE_CATALOG_B_PLUGIN);
        CaptureStderr();
        a_ = manager_.load_one(a_path_);
        b_ = manager_.load_one(b_path_);
        GetCapturedStderr();
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
    }

    PluginManager manager_;
    fs::path a_path_, b_path_;
    const LoadedPlugin* a_ = nullptr;
    const LoadedPlugin* b_ = nullptr;
};

TEST_F(PluginFinderTest, EachFinderByBitAndLists) {
    struct Case {
        const char* finder;
        const LoadedPlugin* (PluginManager::*find)(std::string_view) const;
        const char* key;
        char expected;  // 'a', 'b', or '-' for nothing
    };
    using M = PluginManager;
    const std::vector<Case> cases = {
        {"reader", &M::find_format_reader, "csv", 'a'},
        {"reader", &M::find_format_reader, "CSV", 'a'},
        {"reader", &M::find_format_reader, "epub", 'b'},
        {"reader", &M::find_format_reader, "Tsv", '-'},  // upper-case list entries never match
        {"reader", &M::find_format_reader, "tsv", '-'},
        {"reader", &M::find_format_reader, ".csv", '-'},
        {"reader", &M::find_format_reader, "", '-'},
        {"writer", &M::find_format_writer, "md", 'a'},
        {"writer", &M::find_format_writer, "epub", '-'},  // b lacks the writer bit
        {"rich reader", &M::find_rich_reader, "RTF", 'a'},
        {"rich reader", &M::find_rich_reader, "md", 'a'},  // falls back to supported_extensions
        {"rich reader", &M::find_rich_reader, "epub", 'b'},
        {"rich writer", &M::find_rich_writer, "rtf", 'a'},
        {"rich writer", &M::find_rich_writer, "epub", '-'},
        {"image", &M::find_image_reader, "PNG", 'a'},
        {"image", &M::find_image_reader, "gif", '-'},  // b has the bit but no image_read
        {"image", &M::find_image_reader, "md", 'a'},
        {"syntax", &M::find_syntax_highlighter, "Python", 'a'},
        {"syntax", &M::find_syntax_highlighter, "csv", 'a'},
        {"syntax", &M::find_syntax_highlighter, "epub", '-'},
        {"reader", &M::find_format_reader, "CAF\xC3\xA9", 'a'},  // only ASCII folds
        {"reader", &M::find_format_reader, "CAF\xC3\x89", '-'},
    };
    auto run = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.finder) + " " + c.key);
            const LoadedPlugin* expected = c.expected == 'a' ? a_ : c.expected == 'b' ? b_ : nullptr;
            EXPECT_EQ((manager_.*c.find)(c.key), expected);
        }
    };
    run();
    // Folding must not depend on the locale: a Latin-1 locale would fold the
    // bytes of UTF-8 text.
    if (const char* old = std::setlocale(LC_CTYPE, nullptr); old != nullptr) {
        std::string saved = old;
        if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr ||
            std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1") != nullptr) {
            run();
        }
        std::setlocale(LC_CTYPE, saved.c_str());
    }

    EXPECT_EQ(manager_.find_vcs_provider(), a_);
    EXPECT_EQ(manager_.find_lsp(), a_);
    EXPECT_EQ(manager_.find_project_config(), a_);
}

TEST_F(PluginFinderTest, EarliestLoadedWins) {
    PluginManager reversed;
    CaptureStderr();
    const LoadedPlugin* b = reversed.load_one(stage(ZUN_FIXTURE_CATALOG_B_PLUGIN, "b_first.so"));
    reversed.load_one(stage(ZUN_FIXTURE_CATALOG_A_PLUGIN, "a_second.so"));
    GetCapturedStderr();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reversed.find_format_reader("csv"), b);
    EXPECT_EQ(reversed.find_rich_reader("csv"), b);
    EXPECT_EQ(reversed.find_vcs_provider(), b);
    EXPECT_EQ(reversed.find_lsp(), &reversed.plugins().back());
}

TEST_F(PluginFinderTest, DisabledPluginIsHiddenFromEveryFinder) {
    const std::string id = "org.zun.test.catalog_a";
    manager_.set_enabled(id, false);
    manager_.set_enabled(id, false);
    EXPECT_FALSE(manager_.is_enabled(id));
    EXPECT_TRUE(manager_.is_enabled("org.zun.test.catalog_b"));
    EXPECT_TRUE(manager_.is_enabled("ORG.ZUN.TEST.CATALOG_A"));  // ids compare exactly

    EXPECT_EQ(manager_.find_format_reader("csv"), b_);
    EXPECT_EQ(manager_.find_format_writer("csv"), nullptr);
    EXPECT_EQ(manager_.find_rich_reader("rtf"), nullptr);
    EXPECT_EQ(manager_.find_rich_writer("rtf"), nullptr);
    EXPECT_EQ(manager_.find_image_reader("png"), nullptr);
    EXPECT_EQ(manager_.find_syntax_highlighter("python"), nullptr);
    EXPECT_EQ(manager_.find_vcs_provider(), b_);
    EXPECT_EQ(manager_.find_lsp(), nullptr);
    EXPECT_EQ(manager_.find_project_config(), nullptr);
    // Still loaded, only no longer found.
    EXPECT_EQ(manager_.plugins().size(), 2u);

    manager_.set_enabled(id, true);
    manager_.set_enabled(id, true);
    EXPECT_TRUE(manager_.is_enabled(id));
    EXPECT_EQ(manager_.find_format_reader("csv"), a_);
    EXPECT_EQ(manager_.find_lsp(), a_);
}

TEST(PluginHostLog, PrintsOneLineWithDefaults) {
    struct Case {
        EditorLogLevel level;
        const char* tag;
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {EDITOR_LOG_DEBUG, "t", "m", "[DEBUG][t] m\n"},
        {EDITOR_LOG_INFO, "t", "m", "[INFO][t] m\n"},
        {EDITOR_LOG_WARN, "org.x", "careful", "[WARN][org.x] careful\n"},
        {EDITOR_LOG_ERROR, "t", "m", "[ERROR][t] m\n"},
        {static_cast<EditorLogLevel>(7), nullptr, nullptr, "[INFO][?] \n"},
    };
    for (const Case& c : cases) {
        CaptureStderr();
        PluginManager::host_log(c.level, c.tag, c.message);
        EXPECT_EQ(GetCapturedStderr(), c.expected);
    }
    PluginManager manager;
    EXPECT_EQ(manager.host().api_version, 19u);
    EXPECT_EQ(manager.host().log, &PluginManager::host_log);
}

}  // namespace
}  // namespace editor
