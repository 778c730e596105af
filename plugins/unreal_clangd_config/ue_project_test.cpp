#include "ue_project.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game_tree_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(UeProjectTest, TheGameIsFoundFromAFileBelowItOrFromItsFolder) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Игра");
    for (const fs::path& start : {tree.source, tree.game, tree.game / "Source", fs::path(tree.game.string() + "/")}) {
        const auto found = ue::find_uproject(start);
        ASSERT_TRUE(found) << start;
        EXPECT_EQ(found->uproject, tree.game / "Игра.uproject") << start;
        EXPECT_EQ(found->name, "Игра");
        EXPECT_EQ(found->module, "Игра");
    }
}

TEST(UeProjectTest, AFileThatIsNotThereStillStartsInItsFolder) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    const auto found = ue::find_uproject(tree.game / "Source" / "not-yet-saved.cpp");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Game");
}

TEST(UeProjectTest, TheWalkEndsAtTheRootOrAnEmptyPath) {
    ScratchDir scratch;
    fs::create_directories(scratch.path("a/b"));
    EXPECT_FALSE(ue::find_uproject(scratch.path("a/b")));
    EXPECT_FALSE(ue::find_uproject(""));
    EXPECT_FALSE(ue::find_uproject("relative-file.cpp"));
}

TEST(UeProjectTest, OnlyTheExactExtensionCounts) {
    ScratchDir scratch;
    fs::create_directories(scratch.path("g/sub"));
    scratch.write("g/Game.UPROJECT", "{}");
    scratch.write("g/Game.uproject.bak", "{}");
    scratch.write("g/sub/.uproject", "{}");  // a hidden file with no extension
    EXPECT_FALSE(ue::find_uproject(scratch.path("g/sub")));
    scratch.write("g/Real.uproject", "{}");
    const auto found = ue::find_uproject(scratch.path("g/sub"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Real");
}

TEST(UeProjectTest, TheFirstModuleIsReadAsRawText) {
    struct Case {
        const char* text;
        const char* module;
    };
    const Case cases[] = {
        {"{\"Modules\": [{\"Name\": \"Shooter\", \"Type\": \"Runtime\"}, {\"Name\": \"Other\"}]}", "Shooter"},
        {"{\"FileVersion\": 3}", ""},
        {"{\"Modules\": []}", ""},
        {"{\"Modules\": [{\"Name\" : \"\"}]}", ""},
        {"{\"Modules\":[{\"Name\":\"Ядро\"}]}", "Ядро"},
        {"{\"Modules\": [{\"Name\": \"Cut", ""},
        {"{\"Name\": \"Before\", \"Modules\": [{\"Type\": \"Runtime\"}]}", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ue::first_module_name(c.text), c.module) << c.text;

    ScratchDir scratch;
    scratch.write("Game.uproject", ue_test::uproject_text("ShooterCore"));
    const auto found = ue::find_uproject(scratch.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->module, "ShooterCore");
    EXPECT_EQ(found->name, "Game");
}

}  // namespace
