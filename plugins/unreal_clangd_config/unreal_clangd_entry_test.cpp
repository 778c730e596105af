// The plug-in through its entry point, on game folders written on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "clangd_block.h"
#include "game_tree_fixture.h"
#include "ue_plugin_module.h"

namespace {

namespace fs = std::filesystem;
using ue_test::ensure;

int64_t mtime_ns(const fs::path& path) {
    struct ::stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Whether `folder` holds a temporary file the writer left behind.
bool holds_temporary(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

void set_mtime(const fs::path& path, int64_t seconds) {
    const struct ::timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(UnrealClangdEntryTest, TheDescriptorOffersProjectConfigurationOnly) {
    const EditorPluginInfo* info = ue_test::plugin_info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->api_version, 19u);
    EXPECT_STREQ(info->id, "com.editor.projectconfig.ue");
    EXPECT_STREQ(info->name, "UE clangd config");
    EXPECT_STREQ(info->version, "1.0.0");
    EXPECT_EQ(info->author, nullptr);
    EXPECT_STREQ(info->description, "Generates .clangd for Unreal Engine projects from UBT output");
    EXPECT_EQ(info->capabilities, EDITOR_CAP_PROJECT_CONFIG);
    EXPECT_EQ(info->initialize, nullptr);
    EXPECT_EQ(info->read, nullptr);
    EXPECT_EQ(info->lsp_start, nullptr);
    EXPECT_NE(info->project_config_ensure, nullptr);
    EXPECT_EQ(info->project_config_ensure(nullptr), EDITOR_PROJECT_CONFIG_NOTHING_TO_DO);
}

TEST(UnrealClangdEntryTest, GameTreesGiveEachResult) {
    ScratchDir scratch;
    const ue_test::GameTree good = ue_test::write_game(scratch.path("good"), "Game");
    const ue_test::GameTree missing = ue_test::write_game(scratch.path("missing"), "Game", false);
    const ue_test::GameTree empty = ue_test::write_game(scratch.path("empty"), "Game");
    ScratchDir::write_to(empty.vcxproj, "<Project><IncludePath>$(IncludePath)</IncludePath></Project>");
    fs::create_directories(scratch.path("plain/src"));
    struct Case {
        const char* what;
        std::string root;
        std::string file;
        int result;
        fs::path clangd;  // written exactly when the result is 2
    };
    const Case cases[] = {
        {"no project above", scratch.path("plain").string(), scratch.path("plain/src/a.cpp").string(),
         EDITOR_PROJECT_CONFIG_NOTHING_TO_DO, scratch.path("plain/.clangd")},
        {"no project file yet", missing.game.string(), missing.source.string(), EDITOR_PROJECT_CONFIG_NO_PROJECT_FILES,
         missing.clangd},
        {"a project file without include items", empty.game.string(), "", EDITOR_PROJECT_CONFIG_FAILED, empty.clangd},
        {"a good game from a file two folders below", scratch.path("good").string(), good.source.string(),
         EDITOR_PROJECT_CONFIG_WRITTEN, good.clangd},
        {"a good game from its own folder", good.game.string(), "", EDITOR_PROJECT_CONFIG_CURRENT, good.clangd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ensure(c.root.c_str(), c.file.c_str()), c.result) << c.what;
        EXPECT_EQ(fs::exists(c.clangd), c.result == EDITOR_PROJECT_CONFIG_WRITTEN ||
                                            c.result == EDITOR_PROJECT_CONFIG_CURRENT)
            << c.what;
    }
    const EditorProjectConfigRequest no_root{nullptr, good.source.c_str(), 1};
    EXPECT_EQ(ue_test::plugin_info()->project_config_ensure(&no_root), EDITOR_PROJECT_CONFIG_NOTHING_TO_DO);

    const std::string written = ScratchDir::read(good.clangd);
    EXPECT_EQ(written.rfind("# BEGIN zun-ue (generated; stamp=", 0), 0u) << written;
    EXPECT_NE(written.find("    - '/std:c++20'\n"), std::string::npos) << written;
    EXPECT_NE(written.find("    - '/I" + good.game.string() + "/Source/Game/Public'\n"), std::string::npos) << written;
    EXPECT_NE(written.find("/FI" + good.game.string() + "/Intermediate/Build/Linux/x64/UnrealEditor/Development/Game/"
                                                        "Definitions.Game.h"),
              std::string::npos)
        << written;
}

TEST(UnrealClangdEntryTest, TheStampDecidesWhetherToWrite) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    const std::string root = tree.game.string();
    ASSERT_EQ(ensure(root.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    const std::string first = ScratchDir::read(tree.clangd);
    struct ::stat vcx {};
    ASSERT_EQ(::stat(tree.vcxproj.c_str(), &vcx), 0);
    const uint64_t stamp = static_cast<uint64_t>(vcx.st_mtim.tv_sec) * 1'000'000'000 + vcx.st_mtim.tv_nsec;
    EXPECT_EQ(ue::extract_stamp(first), stamp);

    set_mtime(tree.clangd, 1000000000);  // any write would move it
    const int64_t before = mtime_ns(tree.clangd);
    EXPECT_EQ(ensure(root.c_str(), ""), EDITOR_PROJECT_CONFIG_CURRENT);
    EXPECT_EQ(mtime_ns(tree.clangd), before);

    EXPECT_EQ(ensure(root.c_str(), "", 1), EDITOR_PROJECT_CONFIG_WRITTEN);
    EXPECT_EQ(ScratchDir::read(tree.clangd), first);
    EXPECT_NE(mtime_ns(tree.clangd), before);

    set_mtime(tree.vcxproj, 1600000000);
    EXPECT_EQ(ensure(root.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    EXPECT_EQ(ue::extract_stamp(ScratchDir::read(tree.clangd)), 1600000000ull * 1'000'000'000);

    set_mtime(tree.vcxproj, -100);  // before 1970: unknown, so always written
    EXPECT_EQ(ensure(root.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    EXPECT_EQ(ensure(root.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    EXPECT_EQ(ue::extract_stamp(ScratchDir::read(tree.clangd)), 0u);
}

TEST(UnrealClangdEntryTest, TheUsersLinesAroundTheBlockStay) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    ScratchDir::write_to(tree.clangd, "Index:\n  Background: Skip");
    ASSERT_EQ(ensure(tree.game.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    std::string text = ScratchDir::read(tree.clangd);
    ASSERT_EQ(text.rfind("Index:\n  Background: Skip\n\n# BEGIN zun-ue", 0), 0u) << text;
    ScratchDir::write_to(tree.clangd, text + "---\nDiagnostics:\n  Suppress: unused-includes\n");
    set_mtime(tree.vcxproj, 1600000000);
    ASSERT_EQ(ensure(tree.game.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    text = ScratchDir::read(tree.clangd);
    EXPECT_EQ(text.rfind("Index:\n  Background: Skip\n\n# BEGIN zun-ue (generated; stamp=1600000000000000000)", 0), 0u)
        << text;
    EXPECT_NE(text.find("# END zun-ue\n---\nDiagnostics:\n  Suppress: unused-includes\n"), std::string::npos) << text;
}

TEST(UnrealClangdEntryTest, WhatCannotBeMergedOrWrittenLeavesTheFileAsItWas) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    const std::string cut = "user: 1\n# BEGIN zun-ue (generated; stamp=5) — do not edit\nuser: 2\n";
    ScratchDir::write_to(tree.clangd, cut);
    EXPECT_EQ(ensure(tree.game.c_str(), "", 1), EDITOR_PROJECT_CONFIG_FAILED);
    EXPECT_EQ(ScratchDir::read(tree.clangd), cut);

    fs::remove(tree.clangd);
    fs::create_directories(tree.clangd / "inside");
    ScratchDir::write_to(tree.clangd / "inside" / "kept", "kept");
    EXPECT_EQ(ensure(tree.game.c_str(), "", 1), EDITOR_PROJECT_CONFIG_FAILED);
    EXPECT_EQ(ScratchDir::read(tree.clangd / "inside" / "kept"), "kept");
    EXPECT_FALSE(holds_temporary(tree.game));

    fs::remove_all(tree.clangd);
    const std::string old_text = "kept: yes\n";
    ScratchDir::write_to(tree.clangd, old_text);
    ::chmod(tree.game.c_str(), 0555);
    if (::access(tree.game.c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_EQ(ensure(tree.game.c_str(), "", 1), EDITOR_PROJECT_CONFIG_FAILED);
        EXPECT_EQ(ScratchDir::read(tree.clangd), old_text);
        EXPECT_FALSE(holds_temporary(tree.game));
    }
    ::chmod(tree.game.c_str(), 0755);
}

TEST(UnrealClangdEntryTest, TheFileKeepsItsModeAndItsLink) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    ScratchDir::write_to(tree.clangd, "");
    ASSERT_EQ(::chmod(tree.clangd.c_str(), 0640), 0);
    ASSERT_EQ(ensure(tree.game.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    struct ::stat st {};
    ASSERT_EQ(::stat(tree.clangd.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const fs::path shared = scratch.path("shared.clangd");
    ScratchDir::write_to(shared, "Index: {}\n");
    fs::remove(tree.clangd);
    fs::create_symlink(shared, tree.clangd);
    ASSERT_EQ(ensure(tree.game.c_str(), "", 1), EDITOR_PROJECT_CONFIG_WRITTEN);
    EXPECT_TRUE(fs::is_symlink(tree.clangd));
    EXPECT_EQ(ScratchDir::read(shared).rfind("Index: {}\n\n# BEGIN zun-ue", 0), 0u);
    EXPECT_FALSE(holds_temporary(tree.game));
    EXPECT_FALSE(holds_temporary(scratch.path()));
}

TEST(UnrealClangdEntryTest, AModuleNamedApartFromTheGameGivesItsDefinitions) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Shooter");
    ScratchDir::write_to(tree.game / "Shooter.uproject", ue_test::uproject_text("ShooterCore"));
    ScratchDir::write_to(tree.vcxproj,
                         "<IncludePath>..\\..\\Source</IncludePath>"
                         "<NMakeForcedIncludes>$(SolutionDir)Defs\\Definitions.ShooterCore.h</NMakeForcedIncludes>");
    ASSERT_EQ(ensure(tree.game.c_str(), ""), EDITOR_PROJECT_CONFIG_WRITTEN);
    EXPECT_NE(ScratchDir::read(tree.clangd).find("'/FI" + tree.game.string() + "/Defs/Definitions.ShooterCore.h'"),
              std::string::npos);
}

TEST(UnrealClangdEntryTest, AFifoInPlaceOfAFileIsNeverWaitedOn) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    ASSERT_EQ(::mkfifo(tree.clangd.c_str(), 0600), 0);
    EXPECT_EQ(ensure(tree.game.c_str(), ""), EDITOR_PROJECT_CONFIG_FAILED);
    struct ::stat st {};
    ASSERT_EQ(::lstat(tree.clangd.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    fs::remove(tree.clangd);
    fs::remove(tree.vcxproj);
    ASSERT_EQ(::mkfifo(tree.vcxproj.c_str(), 0600), 0);
    EXPECT_EQ(ensure(tree.game.c_str(), ""), EDITOR_PROJECT_CONFIG_FAILED);
}

}  // namespace
