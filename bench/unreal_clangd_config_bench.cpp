// The Unreal clangd generator through its entry point: a large generated
// project file, and the up-to-date call from deep in a wide source tree.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "editor_plugin_api.h"

namespace {

namespace fs = std::filesystem;

using Ensure = int (*)(const EditorProjectConfigRequest*);

Ensure load_entry() {
    void* handle = ::dlopen(ZUN_UE_CONFIG_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto entry = reinterpret_cast<const EditorPluginInfo* (*)()>(::dlsym(handle, "editor_plugin_register"));
    return entry == nullptr ? nullptr : entry()->project_config_ensure;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A project file of about `size` bytes with `items` include items in its
// additional-include elements, a third of them repeats of earlier ones.
std::string project_text(size_t size, int items) {
    std::string text = "<Project>\r\n<PropertyGroup>\r\n<IncludePath>$(IncludePath);..\\..\\Source\\Game</IncludePath>\r\n"
                       "<AdditionalOptions>/std:c++20 /permissive- /Zc:__cplusplus</AdditionalOptions>\r\n"
                       "<NMakeForcedIncludes>$(SolutionDir)Intermediate\\Definitions.Game.h</NMakeForcedIncludes>\r\n";
    const int groups = 50;
    const int per_group = items / groups;
    int made = 0;
    for (int g = 0; g < groups; ++g) {
        text += "<ProjectAdditionalIncludeDirectories_" + std::to_string(g) + ">";
        for (int i = 0; i < per_group; ++i, ++made) {
            const int n = made % 3 == 2 ? made / 3 : made;  // every third item repeats an earlier one
            text += "..\\..\\Plugins\\Module" + std::to_string(n) + "\\Source\\Public;";
        }
        text += "</ProjectAdditionalIncludeDirectories_" + std::to_string(g) + ">\r\n";
    }
    const std::string filler = "<ClCompile Include=\"..\\..\\Source\\Game\\Private\\SomeFileWithALongName.cpp\" />\r\n";
    while (text.size() + filler.size() < size) text += filler;
    text += "</PropertyGroup>\r\n</Project>\r\n";
    return text;
}

// Milliseconds of one forced call on a game whose project file is `text`
// (median of runs).
double forced_call_ms(Ensure ensure, const fs::path& game, const std::string& text) {
    fs::create_directories(game / "Intermediate" / "ProjectFiles");
    write_file(game / "Game.uproject", "{\"Modules\": [{\"Name\": \"Game\"}]}");
    write_file(game / "Intermediate" / "ProjectFiles" / "Game.vcxproj", text);
    const std::string root = game.string();
    const EditorProjectConfigRequest request{root.c_str(), "", 1};
    std::vector<double> runs;
    for (int i = 0; i < 15; ++i) {
        bench::Stopwatch watch;
        if (ensure(&request) != EDITOR_PROJECT_CONFIG_WRITTEN) return -1;
        runs.push_back(watch.ms());
    }
    return bench::median(runs);
}

}  // namespace

int main() {
    const Ensure ensure = load_entry();
    if (ensure == nullptr) {
        std::fprintf(stderr, "unreal_clangd_config_bench: cannot load the plug-in\n");
        return 1;
    }
    const fs::path base = bench::data_dir() / "unreal-clangd";
    fs::remove_all(base);

    const double one = forced_call_ms(ensure, base / "eight" / "Game", project_text(8u << 20, 5000));
    const double two = forced_call_ms(ensure, base / "sixteen" / "Game", project_text(16u << 20, 10000));
    bench::figure("unreal_clangd_ensure_8mib_5000_items", one, "ms");
    bench::figure("unreal_clangd_ensure_16mib_10000_items", two, "ms");
    bench::figure("unreal_clangd_ensure_twice_the_file_ratio", one > 0 ? two / one : 0, "x");

    // The up-to-date answer for a file 8 folders below the game, each folder
    // holding 1,000 entries that the walk up lists.
    const fs::path game = base / "deep" / "Game";
    fs::create_directories(game / "Intermediate" / "ProjectFiles");
    write_file(game / "Game.uproject", "{}");
    write_file(game / "Intermediate" / "ProjectFiles" / "Game.vcxproj", project_text(64u << 10, 200));
    fs::path folder = game;
    for (int depth = 0; depth < 8; ++depth) {
        folder /= "level" + std::to_string(depth);
        fs::create_directories(folder);
        for (int i = 0; i < 1000; ++i) write_file(folder / ("entry" + std::to_string(i) + ".cpp"), "");
    }
    const std::string root = game.string();
    const std::string file = (folder / "entry0.cpp").string();
    const EditorProjectConfigRequest request{root.c_str(), file.c_str(), 0};
    if (ensure(&request) != EDITOR_PROJECT_CONFIG_WRITTEN) return 1;
    std::vector<double> runs;
    for (int i = 0; i < 50; ++i) {
        bench::Stopwatch watch;
        if (ensure(&request) != EDITOR_PROJECT_CONFIG_CURRENT) return 1;
        runs.push_back(watch.ms());
    }
    bench::figure("unreal_clangd_up_to_date_8_deep_1000_wide", bench::median(runs), "ms");
    fs::remove_all(base);
    return 0;
}
