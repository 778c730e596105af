#include "app/shell/lsp/lsp_paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "[]";
}

TEST(LspPaths, WorkTreeIsTheNearestFolderWithGitOfAnyKind) {
    ScratchDir scratch;
    const fs::path repo = scratch.path("репо");
    fs::create_directories(repo / ".git");
    fs::create_directories(repo / "src" / "深い");
    EXPECT_EQ(zun_app::find_repo_workdir_root(repo / "src" / "深い"), repo);
    EXPECT_EQ(zun_app::find_repo_workdir_root(repo), repo);

    // A linked work tree: ".git" is a file; the inner tree wins.
    const fs::path linked = repo / "src" / "wt";
    touch(linked / ".git");
    fs::create_directories(linked / "a");
    EXPECT_EQ(zun_app::find_repo_workdir_root(linked / "a"), linked);

    // A dangling link counts as an entry too.
    const fs::path dangling = scratch.path("dangling");
    fs::create_directories(dangling / "x");
    fs::create_symlink(scratch.path("nowhere"), dangling / ".git");
    EXPECT_EQ(zun_app::find_repo_workdir_root(dangling / "x"), dangling);
    EXPECT_TRUE(zun_app::find_repo_workdir_root({}).empty());
}

TEST(LspPaths, CompileCommandsOrder) {
    ScratchDir scratch;
    const fs::path root = scratch.path("proj");
    fs::create_directories(root);
    EXPECT_TRUE(zun_app::find_compile_commands_dir(root).empty());
    EXPECT_TRUE(zun_app::find_compile_commands_dir({}).empty());
    touch(root / ".vscode" / "compile_commands.json");
    EXPECT_EQ(zun_app::find_compile_commands_dir(root), root / ".vscode");
    touch(root / "build" / "core-only" / "compile_commands.json");
    EXPECT_EQ(zun_app::find_compile_commands_dir(root), root / "build" / "core-only");
    touch(root / "build" / "default" / "compile_commands.json");
    EXPECT_EQ(zun_app::find_compile_commands_dir(root), root / "build" / "default");
    touch(root / "build" / "compile_commands.json");
    EXPECT_EQ(zun_app::find_compile_commands_dir(root), root / "build");
    touch(root / "compile_commands.json");
    EXPECT_EQ(zun_app::find_compile_commands_dir(root), root);
}

TEST(LspPaths, RestartOnlyForAnotherFolder) {
    ScratchDir scratch;
    const fs::path a = scratch.path("a");
    const fs::path b = scratch.path("b");
    fs::create_directories(a);
    fs::create_directories(b);
    fs::create_directory_symlink(a, scratch.path("link"));
    struct Case {
        fs::path current, candidate;
        bool restart;
    };
    const Case cases[] = {
        {a, {}, false},
        {{}, a, true},
        {a, a, false},
        {a, a.string() + "/", false},
        {a, a / "." , false},
        {a, scratch.path() / "b" / ".." / "a", false},
        {a, scratch.path("link"), false},
        {a, b, true},
        {a, scratch.path("missing"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zun_app::lsp_restart_needed(c.current, c.candidate), c.restart)
            << c.current << " -> " << c.candidate;
    }
}

}  // namespace
