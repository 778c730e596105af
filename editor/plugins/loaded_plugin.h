// One plug-in file bound by the plug-in manager.
#pragma once

#include <filesystem>
#include <string_view>

#include "editor/PluginAPI/editor_plugin_api.h"

namespace editor {

// A plain value: the loader's handle, the plug-in's constant descriptor
// (never owned, never copied) and the path the file was loaded from.
struct LoadedPlugin {
    void* handle = nullptr;
    const EditorPluginInfo* info = nullptr;
    std::filesystem::path path;
};

// The descriptor's id, read bounded; empty when there is no descriptor or id.
std::string_view plugin_id(const LoadedPlugin& plugin);

// The area of the plug-in's log lines: its id, or "?" without one.
std::string_view plugin_log_area(const EditorPluginInfo* info);

}  // namespace editor
