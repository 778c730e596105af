#include "app/shell/lsp/lsp_paths.h"

#include <system_error>

namespace zun_app {

namespace {

bool entry_exists(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status: a ".git" link counts even when it points nowhere.
    const auto status = std::filesystem::symlink_status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

std::filesystem::path normal(const std::filesystem::path& path) {
    std::filesystem::path out = path.lexically_normal();
    // "a/b/" and "a/b" name one folder.
    if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
    return out;
}

}  // namespace

std::filesystem::path find_repo_workdir_root(std::filesystem::path start) {
    std::filesystem::path folder = std::move(start);
    while (!folder.empty()) {
        if (entry_exists(folder / ".git")) return folder;
        std::filesystem::path parent = folder.parent_path();
        if (parent.empty() || parent == folder) break;
        folder = std::move(parent);
    }
    return {};
}

std::filesystem::path find_compile_commands_dir(const std::filesystem::path& root) {
    if (root.empty()) return {};
    static const char* const kCandidates[] = {"", "build", "build/default", "build/core-only", ".vscode"};
    for (const char* sub : kCandidates) {
        const std::filesystem::path folder = *sub == '\0' ? root : root / sub;
        if (entry_exists(folder / "compile_commands.json")) return folder;
    }
    return {};
}

bool lsp_restart_needed(const std::filesystem::path& current, const std::filesystem::path& candidate) {
    if (candidate.empty()) return false;
    if (current.empty()) return true;
    if (normal(current) == normal(candidate)) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(current, candidate, ec);
    return ec || !same;
}

}  // namespace zun_app
