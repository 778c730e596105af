#include "editor/workspace/rules/reported_change.h"

#include "editor/workspace/rules/own_files.h"
#include "editor/workspace/rules/root_rules.h"

namespace editor {

bool is_reported_change(std::string_view path, const RootRules& rules) {
    if (path.empty()) return false;
    if (rules.use_ignore_files && is_git_info_exclude(path, rules.ignore_case)) return true;
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        if (rules.base_chain->is_ignored(path.substr(0, slash), true)) return false;
    }
    std::string_view dir_name;
    std::string_view name = path;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view component = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (is_own_folder(dir_name, component)) return false;
        if (slash == std::string_view::npos) {
            name = component;
            break;
        }
        dir_name = component;
        start = slash + 1;
    }
    if (is_own_entry(dir_name, name)) return false;
    return !is_table_file_name(name);
}

bool is_reported_change(std::string_view path) { return is_reported_change(path, default_root_rules()); }

}  // namespace editor
