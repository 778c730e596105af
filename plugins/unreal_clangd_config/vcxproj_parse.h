// Reading the compiler settings of an Unreal game from the Visual Studio
// project file its build tool generates. The reading is textual: fixed tag
// and option texts are searched, no XML tree is built. Folders come out as
// Windows paths with backslashes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ue {

struct CompileModel {
    std::vector<std::string> include_dirs;  // each once, in the order first met
    std::vector<std::string> flags;         // "/std:…", "/permissive-", "/Zc:__cplusplus", in that order
    std::string definitions_header;         // the forced include with the module's definitions, or empty
    bool ok = false;                        // include_dirs is not empty
};

// Reads `vcxproj` and "UECommon.props" beside it; a missing project file
// gives an empty model.
CompileModel parse_vcxproj(const std::filesystem::path& vcxproj, const std::string& name);

// `game_folder` and `vcxproj_folder` are the paths' bytes.
CompileModel parse_vcxproj_text(std::string_view vcxproj_text, std::string_view props_text,
                                const std::string& name, const std::string& game_folder,
                                const std::string& vcxproj_folder);

// The body of the first element written exactly "<name>" (no attributes)
// up to the next "</name>"; empty when either tag is missing.
std::string_view tag_text(std::string_view text, std::string_view name);

// Appends the items of a ";"-separated list, trimmed, without empty items
// and without items holding an unexpanded build macro ("$(").
void split_paths(std::string_view list, std::vector<std::string>& out);

// An include item made a folder: absolute items ("C:…", "\\…") unchanged,
// others joined to `base` and normalised ("." and ".." resolved).
std::string include_folder(const std::string& item, const std::string& base);

}  // namespace ue
