#include "vcxproj_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_tree_fixture.h"

namespace {

using Strings = std::vector<std::string>;

TEST(VcxprojParseTest, ListsAreCutTrimmedAndFreeOfMacros) {
    struct Case {
        const char* list;
        Strings items;
    };
    const Case cases[] = {
        {"", {}},
        {" ; ;\t", {}},
        {"a;b", {"a", "b"}},
        {"\r\n  C:\\UE\\Engine\\Source \t;\n..\\Game\r\n", {"C:\\UE\\Engine\\Source", "..\\Game"}},
        {"$(IncludePath);x;$(VC_IncludePath)\\um;y", {"x", "y"}},
        {"Исходники\\Игра;日本語\\ソース", {"Исходники\\Игра", "日本語\\ソース"}},
    };
    for (const Case& c : cases) {
        Strings out;
        ue::split_paths(c.list, out);
        EXPECT_EQ(out, c.items) << c.list;
    }
}

TEST(VcxprojParseTest, OnlyABareElementIsRead) {
    EXPECT_EQ(ue::tag_text("<A>x</A><A>y</A>", "A"), "x");
    EXPECT_EQ(ue::tag_text("<A Condition=\"1\">x</A><A>y</A>", "A"), "y");
    EXPECT_EQ(ue::tag_text("<AB>x</AB>", "A"), "");
    EXPECT_EQ(ue::tag_text("<A>no end", "A"), "");
    EXPECT_EQ(ue::tag_text("</A><A>", "A"), "");
}

TEST(VcxprojParseTest, ItemsBecomeNormalisedFolders) {
    struct Case {
        const char* item;
        const char* base;
        const char* folder;
    };
    const Case cases[] = {
        {"..\\..\\Source\\Game", "/p/Intermediate/ProjectFiles", "\\p\\Source\\Game"},
        {".\\a\\.\\b\\..\\c", "C:\\P\\Intermediate\\ProjectFiles", "C:\\P\\Intermediate\\ProjectFiles\\a\\c"},
        {"C:\\UE\\Engine\\Source", "/p", "C:\\UE\\Engine\\Source"},
        {"c:relative", "/p", "c:relative"},
        {"\\\\server\\share", "/p", "\\\\server\\share"},
        {"//server/share", "/p", "//server/share"},
        {"..\\..\\..\\..\\..\\x", "C:\\P\\Q", "C:\\x"},
        {"x", "", "x"},
        {"x", "C:\\", "C:\\x"},
        {"x", "\\\\srv\\", "\\\\srv\\x"},
        {"Игра\\..\\ゲーム", "/p", "\\p\\ゲーム"},
    };
    for (const Case& c : cases) EXPECT_EQ(ue::include_folder(c.item, c.base), c.folder) << c.item << " in " << c.base;
}

TEST(VcxprojParseTest, ProjectTextGivesTheModel) {
    struct Case {
        const char* what;
        std::string vcxproj;
        std::string props;
        Strings include_dirs;
        Strings flags;
        std::string header;
    };
    const std::string forced =
        "<NMakeForcedIncludes>$(SolutionDir)Intermediate\\Build\\Win64\\x64\\UnrealEditor\\Development\\Game\\"
        "Definitions.Game.h;$(SolutionDir)Other.h</NMakeForcedIncludes>";
    const Case cases[] = {
        {"include path",
         "<IncludePath>$(IncludePath);..\\..\\Source\\Game;C:\\UE\\Engine\\Source</IncludePath>",
         "",
         {"\\p\\Source\\Game", "C:\\UE\\Engine\\Source"},
         {},
         ""},
        {"a folder listed twice stays at its first place",
         "<IncludePath>..\\..\\Source\\Game</IncludePath>"
         "<ProjectAdditionalIncludeDirectories>C:\\A;..\\..\\Source\\Game</ProjectAdditionalIncludeDirectories>",
         "<NMakeIncludeSearchPath>C:\\Props;C:\\A</NMakeIncludeSearchPath>",
         {"\\p\\Source\\Game", "C:\\Props", "C:\\A"},
         {},
         ""},
        {"an include path with an attribute is not read",
         "<IncludePath Condition=\"x\">C:\\Skipped</IncludePath><IncludePath>C:\\Read</IncludePath>"
         "<IncludePath>C:\\Second</IncludePath>",
         "",
         {"C:\\Read"},
         {},
         ""},
        {"numbered additional include elements",
         "<ProjectAdditionalIncludeDirectories>C:\\0</ProjectAdditionalIncludeDirectories>"
         "<ProjectAdditionalIncludeDirectories_1>C:\\1</ProjectAdditionalIncludeDirectories_1>"
         "<ProjectAdditionalIncludeDirectories_2 Condition=\"y\">C:\\2;$(Macro)</ProjectAdditionalIncludeDirectories_2>",
         "",
         {"C:\\0", "C:\\1", "C:\\2"},
         {},
         ""},
        {"an additional include element cut off at the end",
         "<ProjectAdditionalIncludeDirectories>C:\\0", "", {"C:\\0"}, {}, ""},
        {"the options",
         "<IncludePath>C:\\I</IncludePath><AdditionalOptions>/std:c++latest /permissive- /Zc:__cplusplus /W4"
         "</AdditionalOptions>",
         "",
         {"C:\\I"},
         {"/std:c++latest", "/permissive-", "/Zc:__cplusplus"},
         ""},
        {"the standard switch stops at whitespace and list ends",
         "<IncludePath>C:\\I</IncludePath><AdditionalOptions>/std:c++20\t/W4</AdditionalOptions>",
         "",
         {"C:\\I"},
         {"/std:c++20"},
         ""},
        {"the standard switch at the end of the body",
         "<IncludePath>C:\\I</IncludePath><AdditionalOptions>/W4 /std:c++17</AdditionalOptions>", "",
         {"C:\\I"}, {"/std:c++17"}, ""},
        {"a switch ended by a semicolon",
         "<IncludePath>C:\\I</IncludePath><AdditionalOptions>/std:c++20;/permissive-\r\n</AdditionalOptions>", "",
         {"C:\\I"}, {"/std:c++20", "/permissive-"}, ""},
        {"no standard switch",
         "<IncludePath>C:\\I</IncludePath><AdditionalOptions>/W4 /std:c11</AdditionalOptions>", "",
         {"C:\\I"}, {}, ""},
        {"the definitions header",
         "<IncludePath>C:\\I</IncludePath>" + forced,
         "",
         {"C:\\I"},
         {},
         "/p\\Intermediate\\Build\\Win64\\x64\\UnrealEditor\\Development\\Game\\Definitions.Game.h"},
        {"a definitions header after an element's start",
         "<IncludePath>C:\\I</IncludePath><X>D:\\Defs\\Definitions.Game.h</X>", "", {"C:\\I"}, {},
         "D:\\Defs\\Definitions.Game.h"},
        {"no include item", "<IncludePath>$(IncludePath)</IncludePath>", "", {}, {}, ""},
    };
    for (const Case& c : cases) {
        const ue::CompileModel model = ue::parse_vcxproj_text(c.vcxproj, c.props, "Game", "/p", "/p/Intermediate/ProjectFiles");
        EXPECT_EQ(model.include_dirs, c.include_dirs) << c.what;
        EXPECT_EQ(model.flags, c.flags) << c.what;
        EXPECT_EQ(model.definitions_header, c.header) << c.what;
        EXPECT_EQ(model.ok, !c.include_dirs.empty()) << c.what;
    }
}

TEST(VcxprojParseTest, TheSolutionFolderIsJoinedOnce) {
    const std::string text = "<X>$(SolutionDir)Definitions.G.h</X>";
    EXPECT_EQ(ue::parse_vcxproj_text(text, "", "G", "/p/", "").definitions_header, "/p/Definitions.G.h");
    EXPECT_EQ(ue::parse_vcxproj_text(text, "", "G", "", "").definitions_header, "Definitions.G.h");
    EXPECT_EQ(ue::parse_vcxproj_text("Definitions.G.h", "", "G", "/p", "").definitions_header, "Definitions.G.h");
}

TEST(VcxprojParseTest, TheProjectFileIsReadWithTheDefinitionsBesideIt) {
    ScratchDir scratch;
    const ue_test::GameTree tree = ue_test::write_game(scratch.path(), "Game");
    ScratchDir::write_to(tree.vcxproj.parent_path() / "UECommon.props",
                         "<NMakeIncludeSearchPath>C:\\UE\\Engine\\Source\\Runtime</NMakeIncludeSearchPath>");
    const ue::CompileModel model = ue::parse_vcxproj(tree.vcxproj, "Game");
    ASSERT_TRUE(model.ok);
    std::string game = tree.game.string();
    std::string rooted = game;
    for (char& c : rooted)
        if (c == '/') c = '\\';
    EXPECT_EQ(model.include_dirs,
              (Strings{rooted + "\\Source\\Game\\Public", rooted + "\\Source\\Game", "C:\\UE\\Engine\\Source\\Runtime"}));
    EXPECT_EQ(model.flags, (Strings{"/std:c++20", "/permissive-"}));
    EXPECT_EQ(model.definitions_header,
              game + "\\Intermediate\\Build\\Linux\\x64\\UnrealEditor\\Development\\Game\\Definitions.Game.h");
    EXPECT_FALSE(ue::parse_vcxproj(tree.game / "Missing.vcxproj", "Game").ok);
}

}  // namespace
