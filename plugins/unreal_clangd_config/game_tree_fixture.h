// Unreal game folders written for the generator's tests: a ".uproject", the
// generated project file under Intermediate/ProjectFiles and a source tree.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace ue_test {

// A project file as the build tool writes one: the include folders relative
// to its own folder, the options, and the definitions header forced in.
inline std::string vcxproj_text(const std::string& name, const std::string& options = "/std:c++20 /permissive-") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<Project DefaultTargets=\"Build\">\r\n"
           "  <PropertyGroup>\r\n"
           "    <IncludePath>$(IncludePath);..\\..\\Source\\" + name + "\\Public;..\\..\\Source\\" + name +
           "</IncludePath>\r\n"
           "    <NMakeForcedIncludes>$(SolutionDir)Intermediate\\Build\\Linux\\x64\\UnrealEditor\\Development\\" +
           name + "\\Definitions." + name + ".h;$(NMakeForcedIncludes)</NMakeForcedIncludes>\r\n"
           "    <AdditionalOptions>" + options + " /W4</AdditionalOptions>\r\n"
           "  </PropertyGroup>\r\n"
           "</Project>\r\n";
}

inline std::string uproject_text(const std::string& module) {
    return "{\n\t\"FileVersion\": 3,\n\t\"Modules\": [\n\t\t{\n\t\t\t\"Name\": \"" + module +
           "\",\n\t\t\t\"Type\": \"Runtime\"\n\t\t}\n\t]\n}\n";
}

struct GameTree {
    std::filesystem::path game;      // the game folder
    std::filesystem::path vcxproj;   // its generated project file
    std::filesystem::path source;    // a source file two folders below the game
    std::filesystem::path clangd;    // where the configuration goes
};

// Writes the game `name` under `parent`; `with_vcxproj` false leaves the
// project files out, as before the build tool generated them.
inline GameTree write_game(const std::filesystem::path& parent, const std::string& name,
                           bool with_vcxproj = true) {
    namespace fs = std::filesystem;
    GameTree tree;
    tree.game = parent / name;
    fs::create_directories(tree.game / "Source" / name / "Public");
    ScratchDir::write_to(tree.game / (name + ".uproject"), uproject_text(name));
    tree.source = tree.game / "Source" / name / (name + ".cpp");
    ScratchDir::write_to(tree.source, "#include \"" + name + ".h\"\nint main() { return 0; }\n");
    ScratchDir::write_to(tree.game / "Source" / name / "Public" / (name + ".h"), "#pragma once\n");
    tree.vcxproj = tree.game / "Intermediate" / "ProjectFiles" / (name + ".vcxproj");
    if (with_vcxproj) {
        fs::create_directories(tree.vcxproj.parent_path());
        ScratchDir::write_to(tree.vcxproj, vcxproj_text(name));
    }
    tree.clangd = tree.game / ".clangd";
    return tree;
}

}  // namespace ue_test
