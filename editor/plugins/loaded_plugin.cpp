#include "editor/plugins/loaded_plugin.h"

#include "editor/plugins/plugin_text.h"

namespace editor {

std::string_view plugin_id(const LoadedPlugin& plugin) {
    return plugin.info != nullptr ? descriptor_text(plugin.info->id) : std::string_view();
}

std::string_view plugin_log_area(const EditorPluginInfo* info) {
    if (info == nullptr || info->id == nullptr) return "?";
    return descriptor_text(info->id);
}

}  // namespace editor
