#include "editor/workspace/rules/own_files.h"

namespace editor {

bool is_table_file_name(std::string_view name) {
    if (name.ends_with(".zunftab")) return true;
    return name.size() >= 4 && name.starts_with('.') && name.ends_with(".tmp") &&
           name.find(".zunftab.") != std::string_view::npos;
}

bool is_index_entry(std::string_view dir_name, std::string_view name) {
    if (name.ends_with(".zuncidx")) return true;
    if (dir_name != ".zun" || name.empty()) return false;
    constexpr std::string_view kReport = "index-report.txt";
    if (name == kReport) return true;
    return name.size() >= 17 && name[0] == '.' && name.substr(1, kReport.size()) == kReport && name.ends_with(".tmp");
}

}  // namespace editor
