#include "editor/plugins/plugin_manager.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "editor/io/path_to_utf8.h"
#include "editor/search/case_fold.h"
#include "editor/io/log.h"
#include "editor/plugins/plugin_directory.h"
#include "editor/plugins/plugin_text.h"

namespace editor {
namespace {

constexpr std::string_view kArea = "PluginManager";
// Bounds of what the host log prints from a plug-in.
constexpr size_t kMaxLogTag = 256;
constexpr size_t kMaxLogMessage = 64 * 1024;

LogLevel to_log_level(EditorLogLevel level) {
    switch (level) {
        case EDITOR_LOG_DEBUG: return LogLevel::Debug;
        case EDITOR_LOG_INFO: return LogLevel::Info;
        case EDITOR_LOG_WARN: return LogLevel::Warn;
        case EDITOR_LOG_ERROR: return LogLevel::Error;
        default: break;
    }
    return LogLevel::Info;
}

// Extensions and language keys compare after folding ASCII letters only, so
// that bytes of UTF-8 text stay as they are in every locale.
std::string fold_key(std::string_view key) {
    std::string folded(key);
    for (char& c : folded) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    return folded;
}

void close_handle(void* handle) {
    if (handle != nullptr) ::dlclose(handle);
}

}  // namespace

PluginManager::PluginManager() {
    disabled_.max_load_factor(1.0f);
    host_.api_version = EDITOR_PLUGIN_API_VERSION;
    host_.log = &PluginManager::host_log;
}

PluginManager::~PluginManager() {
    // The process is ending: plug-in code may still be referenced by objects
    // destroyed after this one (toolkit types, exit handlers), so the files
    // stay mapped and the loader unmaps them at exit.
    shut_down_all(/*close_files=*/false);
}

void PluginManager::host_log(EditorLogLevel level, const char* tag, const char* message) {
    std::string_view area = tag != nullptr ? bounded_text(tag, kMaxLogTag) : std::string_view("?");
    log_line(to_log_level(level), area, bounded_text(message, kMaxLogMessage));
}

void PluginManager::load_directory(const std::filesystem::path& folder) {
    for (const auto& file : plugin_files_in(folder)) load_one(file);
}

const LoadedPlugin* PluginManager::load_one(const std::filesystem::path& file) {
    const std::string shown = path_to_utf8(file);

    PluginFileCheck check = check_plugin_file(file);
    if (check.verdict == PluginFileCheck::Verdict::CannotOpen) {
        log_line(LogLevel::Error, kArea, "Failed to open " + shown + ": " + check.reason);
        return nullptr;
    }
    if (check.verdict == PluginFileCheck::Verdict::Untrusted) {
        log_line(LogLevel::Warn, kArea, "Skipping " + shown + ": " + check.reason);
        return nullptr;
    }

    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        log_line(LogLevel::Error, kArea, "Failed to open " + shown + ": " + (error != nullptr ? error : ""));
        return nullptr;
    }

    ::dlerror();
    void* symbol = ::dlsym(handle, EDITOR_PLUGIN_REGISTER_SYMBOL);
    if (symbol == nullptr) {
        log_line(LogLevel::Error, kArea, "Missing editor_plugin_register in " + shown);
        close_handle(handle);
        return nullptr;
    }

    auto register_fn = reinterpret_cast<EditorPluginRegisterFn>(symbol);
    const EditorPluginInfo* info = register_fn();
    if (info == nullptr) {
        log_line(LogLevel::Error, kArea, "editor_plugin_register returned null in " + shown);
        close_handle(handle);
        return nullptr;
    }

    const std::string area(plugin_log_area(info));
    if (info->api_version != EDITOR_PLUGIN_API_VERSION) {
        log_line(LogLevel::Error, area, "Plugin API version mismatch — refusing to load.");
        close_handle(handle);
        return nullptr;
    }

    if (info->id != nullptr && id_taken(descriptor_text(info->id))) {
        log_line(LogLevel::Warn, area, "Plugin with this id is already loaded — skipping duplicate.");
        close_handle(handle);
        return nullptr;
    }

    if (info->initialize != nullptr && info->initialize(&host_) != EDITOR_OK) {
        log_line(LogLevel::Error, area, "initialize() failed");
        close_handle(handle);
        return nullptr;
    }

    plugins_.push_back(LoadedPlugin{handle, info, file});
    log_line(LogLevel::Info, area, "Loaded " + path_to_utf8(file.filename()));
    return &plugins_.back();
}

void PluginManager::unload_all() {
    shut_down_all(/*close_files=*/true);
}

void PluginManager::shut_down_all(bool close_files) {
    for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it) {
        if (it->info != nullptr && it->info->shutdown != nullptr) it->info->shutdown();
        if (close_files) close_handle(it->handle);
    }
    plugins_.clear();
}

bool PluginManager::id_taken(std::string_view id) const {
    for (const auto& plugin : plugins_) {
        if (plugin.info != nullptr && plugin.info->id != nullptr && descriptor_text(plugin.info->id) == id) {
            return true;
        }
    }
    return false;
}

bool PluginManager::is_enabled(std::string_view id) const {
    std::string key(id);
    std::lock_guard<std::mutex> lock(mutex_);
    return disabled_.find(key) == disabled_.end();
}

void PluginManager::set_enabled(std::string_view id, bool enabled) {
    std::string key(id);
    std::lock_guard<std::mutex> lock(mutex_);
    if (enabled) {
        disabled_.erase(key);
    } else {
        disabled_.insert(std::move(key));
    }
}

bool PluginManager::qualifies(const LoadedPlugin& plugin) const {
    if (plugin.info == nullptr) return false;
    return plugin.info->id == nullptr || is_enabled(descriptor_text(plugin.info->id));
}

const LoadedPlugin* PluginManager::find(uint32_t capability, std::string_view key, ListField first,
                                        ListField second, bool needs_image_read) const {
    const std::string folded = fold_key(key);
    for (const auto& plugin : plugins_) {
        const EditorPluginInfo* info = plugin.info;
        if (info == nullptr || (info->capabilities & capability) == 0) continue;
        if (needs_image_read && info->image_read == nullptr) continue;
        bool listed = list_contains(info->*first, folded) ||
                      (second != nullptr && list_contains(info->*second, folded));
        if (listed && qualifies(plugin)) return &plugin;
    }
    return nullptr;
}

const LoadedPlugin* PluginManager::find_role(uint32_t capability) const {
    for (const auto& plugin : plugins_) {
        if (plugin.info != nullptr && (plugin.info->capabilities & capability) != 0 && qualifies(plugin)) {
            return &plugin;
        }
    }
    return nullptr;
}

const LoadedPlugin* PluginManager::find_format_reader(std::string_view extension) const {
    return find(EDITOR_CAP_FORMAT_READER, extension, &EditorPluginInfo::supported_extensions, nullptr, false);
}

const LoadedPlugin* PluginManager::find_format_writer(std::string_view extension) const {
    return find(EDITOR_CAP_FORMAT_WRITER, extension, &EditorPluginInfo::supported_extensions, nullptr, false);
}

const LoadedPlugin* PluginManager::find_rich_reader(std::string_view extension) const {
    return find(EDITOR_CAP_RICH_READER, extension, &EditorPluginInfo::rich_extensions,
                &EditorPluginInfo::supported_extensions, false);
}

const LoadedPlugin* PluginManager::find_rich_writer(std::string_view extension) const {
    return find(EDITOR_CAP_RICH_WRITER, extension, &EditorPluginInfo::rich_extensions,
                &EditorPluginInfo::supported_extensions, false);
}

const LoadedPlugin* PluginManager::find_image_reader(std::string_view extension) const {
    return find(EDITOR_CAP_IMAGE_READER, extension, &EditorPluginInfo::image_extensions,
                &EditorPluginInfo::supported_extensions, true);
}

const LoadedPlugin* PluginManager::find_syntax_highlighter(std::string_view language_or_extension) const {
    return find(EDITOR_CAP_SYNTAX, language_or_extension, &EditorPluginInfo::syntax_languages,
                &EditorPluginInfo::supported_extensions, false);
}

const LoadedPlugin* PluginManager::find_vcs_provider() const {
    return find_role(EDITOR_CAP_VCS);
}

const LoadedPlugin* PluginManager::find_lsp() const {
    return find_role(EDITOR_CAP_LSP);
}

const LoadedPlugin* PluginManager::find_project_config() const {
    return find_role(EDITOR_CAP_PROJECT_CONFIG);
}

}  // namespace editor
