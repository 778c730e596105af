#include "editor/plugins/plugin_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "editor/io/path_to_utf8.h"
#include "editor/io/log.h"

namespace editor {
namespace {

constexpr std::string_view kArea = "PluginManager";

// Why an object with this status may not be trusted with code, or empty.
std::string untrusted_reason(const struct stat& st) {
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by group or others";
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return "owned by another user";
    return {};
}

std::filesystem::path listing_folder(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

std::filesystem::path plugin_directory_for_executable(const std::filesystem::path& executable) {
    return (executable.parent_path() / ".." / std::string(kPluginFolderName)).lexically_normal();
}

std::filesystem::path default_plugin_directory() {
    std::error_code ec;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || executable.empty()) return {};
    return plugin_directory_for_executable(executable);
}

std::string untrusted_folder_reason(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "not a directory";
    return untrusted_reason(st);
}

PluginFileCheck check_plugin_file(const std::filesystem::path& file) {
    using Verdict = PluginFileCheck::Verdict;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {Verdict::CannotOpen, std::strerror(errno)};
    if (!S_ISREG(st.st_mode)) return {Verdict::CannotOpen, "not a regular file"};
    if (std::string why = untrusted_reason(st); !why.empty()) return {Verdict::Untrusted, why};

    std::vector<std::filesystem::path> folders{listing_folder(file)};
    std::error_code ec;
    if (std::filesystem::is_symlink(file, ec)) {
        std::filesystem::path target = std::filesystem::canonical(file, ec);
        if (ec) return {Verdict::CannotOpen, ec.message()};
        folders.push_back(listing_folder(target));
    }
    for (const auto& folder : folders) {
        if (std::string why = untrusted_folder_reason(folder); !why.empty()) {
            return {Verdict::Untrusted, "folder " + path_to_utf8(folder) + " is " + why};
        }
    }
    return {};
}

std::vector<std::filesystem::path> plugin_files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        log_line(LogLevel::Warn, kArea, "Not a directory: " + path_to_utf8(folder));
        return files;
    }
    if (std::string why = untrusted_folder_reason(folder); !why.empty()) {
        log_line(LogLevel::Warn, kArea, "Skipping plug-in folder " + path_to_utf8(folder) + ": " + why);
        return files;
    }
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto& entry = *it;
        std::error_code type_ec;
        if (!entry.is_regular_file(type_ec)) continue;
        if (entry.path().extension().native() != kPluginFileSuffix) continue;
        files.push_back(entry.path());
    }
    // File-name order, so that which reader or duplicate wins never depends
    // on how the file system happens to list the folder.
    std::sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return a.filename().native() < b.filename().native();
    });
    return files;
}

}  // namespace editor
