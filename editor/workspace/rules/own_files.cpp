#include "editor/workspace/rules/own_files.h"

namespace editor {
namespace {

constexpr std::string_view kProjectFolder = ".zun";

// `name` itself, or the atomic writer's temporary of it:
// "." + name + "." + anything + ".tmp".
bool is_name_or_its_temporary(std::string_view entry, std::string_view name) {
    if (entry == name) return true;
    return entry.size() >= name.size() + 6 && entry[0] == '.' && entry.substr(1, name.size()) == name &&
           entry[name.size() + 1] == '.' && entry.ends_with(".tmp");
}

}  // namespace

bool is_table_file_name(std::string_view name) {
    if (name.ends_with(".zunftab")) return true;
    return name.size() >= 4 && name.starts_with('.') && name.ends_with(".tmp") &&
           name.find(".zunftab.") != std::string_view::npos;
}

bool is_index_entry(std::string_view dir_name, std::string_view name) {
    if (name.ends_with(".zuncidx")) return true;
    if (dir_name != kProjectFolder || name.empty()) return false;
    constexpr std::string_view kReport = "index-report.txt";
    if (name == kReport) return true;
    return name.size() >= 17 && name[0] == '.' && name.substr(1, kReport.size()) == kReport && name.ends_with(".tmp");
}

bool is_own_folder(std::string_view dir_name, std::string_view name) {
    if (name.ends_with(".zuncidx")) return true;
    return dir_name == kProjectFolder && name == "recovery";
}

bool is_own_entry(std::string_view dir_name, std::string_view name) {
    if (is_own_folder(dir_name, name) || is_index_entry(dir_name, name)) return true;
    return dir_name == kProjectFolder && is_name_or_its_temporary(name, ".zunsession");
}

}  // namespace editor
