// The plug-in's entry: finds the game of the file the user is looking at and
// keeps the managed block of its ".clangd" file in step with the project
// file the engine's build tool generated.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "clangd_block.h"
#include "editor/io/atomic_file_writer.h"
#include "editor/io/file_time.h"
#include "editor_plugin_api.h"
#include "ue_project.h"
#include "ue_read.h"
#include "vcxproj_parse.h"

namespace {

namespace fs = std::filesystem;

// The project file's modification time in nanoseconds since 1970; 0 when it
// cannot be read or lies before 1970 (0 always rewrites).
uint64_t stamp_of(const fs::path& path) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    const int64_t ns = editor::mtime_ns_of(st);
    return ns > 0 ? static_cast<uint64_t>(ns) : 0;
}

int ensure(const EditorProjectConfigRequest* request) {
    if (request == nullptr || request->root == nullptr) return EDITOR_PROJECT_CONFIG_NOTHING_TO_DO;
    const char* start = request->file != nullptr && request->file[0] != '\0' ? request->file : request->root;
    const auto game = ue::find_uproject(fs::path(start));
    if (!game) return EDITOR_PROJECT_CONFIG_NOTHING_TO_DO;

    const fs::path game_folder = game->uproject.parent_path();
    const fs::path vcxproj = game_folder / "Intermediate" / "ProjectFiles" / (game->name + ".vcxproj");
    std::error_code ec;
    if (!fs::exists(vcxproj, ec)) return EDITOR_PROJECT_CONFIG_NO_PROJECT_FILES;

    ue::CompileModel model = ue::parse_vcxproj(vcxproj, game->name);
    if (!model.ok) return EDITOR_PROJECT_CONFIG_FAILED;
    if (model.definitions_header.empty() && game->module != game->name) {
        model = ue::parse_vcxproj(vcxproj, game->module);
        if (!model.ok) return EDITOR_PROJECT_CONFIG_FAILED;
    }

    const uint64_t stamp = stamp_of(vcxproj);
    const fs::path clangd = game_folder / ".clangd";
    const std::string old_text = ue::read_all(clangd);
    if (stamp != 0 && request->force == 0 && ue::extract_stamp(old_text) == stamp)
        return EDITOR_PROJECT_CONFIG_CURRENT;

    const auto merged = ue::merge_block(old_text, ue::render_block(model, stamp));
    if (!merged) return EDITOR_PROJECT_CONFIG_FAILED;
    editor::AtomicFileWriter writer;
    if (!writer.open(clangd) || !writer.write(*merged) || !writer.commit()) return EDITOR_PROJECT_CONFIG_FAILED;
    return EDITOR_PROJECT_CONFIG_WRITTEN;
}

int project_config_ensure(const EditorProjectConfigRequest* request) {
    try {
        return ensure(request);
    } catch (...) {  // nothing may cross the plug-in boundary
        return EDITOR_PROJECT_CONFIG_FAILED;
    }
}

constexpr EditorPluginInfo make_info() {
    EditorPluginInfo info{};  // every entry this plug-in does not offer stays null
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = "com.editor.projectconfig.ue";
    info.name = "UE clangd config";
    info.version = "1.0.0";
    info.author = nullptr;
    info.description = "Generates .clangd for Unreal Engine projects from UBT output";
    info.capabilities = EDITOR_CAP_PROJECT_CONFIG;
    info.project_config_ensure = project_config_ensure;
    return info;
}

constexpr EditorPluginInfo kInfo = make_info();

}  // namespace

extern "C" EDITOR_PLUGIN_EXPORT const EditorPluginInfo* editor_plugin_register(void) { return &kInfo; }
