// The generated configuration checked by the real language server: clangd
// must compile a game's source with the project's language standard, its
// include folders and its forced definitions header.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game_tree_fixture.h"
#include "ue_plugin_module.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// What `clangd --check` logs for `file`, run from `folder`.
std::string clangd_check(const fs::path& folder, const fs::path& file) {
    const std::string command =
        "cd " + quoted(folder) + " && clangd --check=" + quoted(file) + " --log=verbose 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), got);
        ::pclose(pipe);
    }
    return output;
}

TEST(UnrealClangdOracleTest, ClangdCompilesTheGameWithTheProjectsSettings) {
    if (std::system("command -v clangd >/dev/null 2>&1") != 0) GTEST_SKIP() << "clangd is not installed";
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    // C++20 only, a header from a relative include folder and a macro that
    // only the forced definitions header defines.
    ScratchDir::write_to(tree.source,
                         "#include \"Game.h\"\n"
                         "template <class T> concept Small = sizeof(T) <= GAME_LIMIT;\n"
                         "static_assert(Small<int>);\n"
                         "int main() { return game_answer(); }\n");
    ScratchDir::write_to(tree.game / "Source" / "Game" / "Public" / "Game.h",
                         "#pragma once\ninline int game_answer() { return 42; }\n");
    const fs::path definitions =
        tree.game / "Intermediate" / "Build" / "Linux" / "x64" / "UnrealEditor" / "Development" / "Game" / "Definitions.Game.h";
    fs::create_directories(definitions.parent_path());
    ScratchDir::write_to(definitions, "#pragma once\n#define GAME_LIMIT 8\n");

    ASSERT_EQ(ue_test::ensure(tree.game.c_str(), tree.source.c_str()), EDITOR_PROJECT_CONFIG_WRITTEN);
    const std::string log = clangd_check(tree.game, tree.source);
    EXPECT_NE(log.find("-std=c++20"), std::string::npos) << log;
    EXPECT_EQ(log.find("file not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("unknown type name 'concept'"), std::string::npos) << log;
    EXPECT_EQ(log.find("use of undeclared identifier 'GAME_LIMIT'"), std::string::npos) << log;
    EXPECT_NE(log.find("All checks completed, 0 errors"), std::string::npos) << log;
}

}  // namespace
