// Where the program loads plug-in files from, and which files there it is
// willing to run. Loading a file runs its initialisers before any check of
// its descriptor, so the only defence is the place: the plug-in folder derived
// from the executable's own location, never the current directory, a setting
// or the environment, and only files and folders that nobody but their owner
// (root or the user running the program) can change.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// Plug-in files end with this, compared exactly (case-sensitive).
inline constexpr std::string_view kPluginFileSuffix = ".so";
inline constexpr std::string_view kPluginFolderName = "PlugIns";

// The plug-in folder of a program whose executable is `executable`: the
// executable's folder, "..", "PlugIns", lexically normalised, so that
// <root>/bin/zun gives <root>/PlugIns.
std::filesystem::path plugin_directory_for_executable(const std::filesystem::path& executable);

// The plug-in folder of the running program (its executable as the kernel
// reports it); empty when that cannot be read.
std::filesystem::path default_plugin_directory();

struct PluginFileCheck {
    enum class Verdict {
        Loadable,
        CannotOpen,  // missing, unreadable or not a regular file
        Untrusted,   // writable by group or others, or owned by another user
    };
    Verdict verdict = Verdict::Loadable;
    std::string reason;  // empty for Loadable
};

// Checks a plug-in file (symbolic links followed), the folder it is listed in
// and, for a link, the folder of its target.
PluginFileCheck check_plugin_file(const std::filesystem::path& file);

// Why a folder may not hold plug-ins ("writable by group or others", "owned
// by another user", or a system error), or empty when it may.
std::string untrusted_folder_reason(const std::filesystem::path& folder);

// The candidate plug-in files of a folder, not recursive, sorted by file name
// (byte order, whatever the file system's listing order): regular files, links followed, whose
// extension is exactly kPluginFileSuffix. A path that is not a folder logs
// "Not a directory: <path>" (WARN) and an untrusted folder one WARN line;
// both give nothing.
std::vector<std::filesystem::path> plugin_files_in(const std::filesystem::path& folder);

}  // namespace editor
