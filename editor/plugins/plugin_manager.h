// The host side of the plug-in interface: opens plug-in files, checks and
// registers their descriptors, answers which plug-in serves an extension or a
// role, keeps the set the user switched off, and shuts everything down at
// exit.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/plugins/loaded_plugin.h"

namespace editor {

// One per process, created on first use by the application and living until
// the process ends. The list is filled during start-up on one thread and only
// read afterwards, from any thread, without a lock; only the disabled set is
// guarded. Every log line is "[LEVEL][area] message" on standard error, the
// area being "PluginManager" or the plug-in's id ("?" without one).
class PluginManager {
public:
    PluginManager();
    // Calls every shutdown, newest plug-in first, but leaves the files mapped:
    // at process exit other objects may still point into a plug-in's code.
    ~PluginManager();
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    // The log callback every plug-in receives in its EditorHost.
    static void host_log(EditorLogLevel level, const char* tag, const char* message);

    // Loads every plug-in file of `folder` (plugin_files_in) in file-name order.
    // The program's folder is default_plugin_directory().
    void load_directory(const std::filesystem::path& folder);

    // Opens, checks and registers one file; null when it was refused (one log
    // line says why, and the file is closed again). The pointer stays valid
    // until unload_all or the manager's end, whatever is loaded later.
    const LoadedPlugin* load_one(const std::filesystem::path& file);

    // Shuts down and closes every plug-in, newest first; the list is empty
    // afterwards. The caller makes sure no plug-in call or object is alive.
    void unload_all();

    bool is_enabled(std::string_view id) const;
    // A disabled plug-in stays loaded; it is only no longer found.
    void set_enabled(std::string_view id, bool enabled);

    // Finders: the earliest loaded enabled plug-in that has the capability
    // bit and lists the extension (any letter case, without its dot), or null.
    const LoadedPlugin* find_format_reader(std::string_view extension) const;
    const LoadedPlugin* find_format_writer(std::string_view extension) const;
    const LoadedPlugin* find_rich_reader(std::string_view extension) const;
    const LoadedPlugin* find_rich_writer(std::string_view extension) const;
    const LoadedPlugin* find_image_reader(std::string_view extension) const;
    const LoadedPlugin* find_syntax_highlighter(std::string_view language_or_extension) const;
    const LoadedPlugin* find_vcs_provider() const;
    const LoadedPlugin* find_lsp() const;
    const LoadedPlugin* find_project_config() const;

    // Load order; elements never move while they are listed.
    const std::deque<LoadedPlugin>& plugins() const { return plugins_; }
    const EditorHost& host() const { return host_; }

private:
    using ListField = const char* const* EditorPluginInfo::*;

    const LoadedPlugin* find(uint32_t capability, std::string_view key, ListField first,
                             ListField second, bool needs_image_read) const;
    const LoadedPlugin* find_role(uint32_t capability) const;
    bool qualifies(const LoadedPlugin& plugin) const;
    bool id_taken(std::string_view id) const;
    void shut_down_all(bool close_files);

    std::deque<LoadedPlugin> plugins_;
    std::unordered_set<std::string> disabled_;
    mutable std::mutex mutex_;  // guards disabled_ only
    EditorHost host_;
};

}  // namespace editor
