// Where a language server works: the work tree above a folder, the folder
// of its compilation database, and whether a new root is really another
// folder.
#pragma once

#include <filesystem>

namespace zun_app {

// The nearest folder at or above `start` that holds an entry named ".git"
// (folder, file or link); empty when there is none.
std::filesystem::path find_repo_workdir_root(std::filesystem::path start);

// The first of the root, "build", "build/default", "build/core-only" and
// ".vscode" below it that holds "compile_commands.json"; empty when none.
std::filesystem::path find_compile_commands_dir(const std::filesystem::path& root);

// Whether moving from `current` to `candidate` needs a new session: never
// for an empty candidate, always from an empty current, and not for two
// spellings of one folder (lexically or on disk).
bool lsp_restart_needed(const std::filesystem::path& current, const std::filesystem::path& candidate);

}  // namespace zun_app
