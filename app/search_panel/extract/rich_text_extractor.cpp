#include "app/search_panel/extract/rich_text_extractor.h"

#include <filesystem>
#include <string>

#include "editor/plugins/plugin_manager.h"

namespace zun_app {

editor::TextExtractor make_rich_text_extractor(editor::PluginManager& plugins) {
    editor::TextExtractor extractor;
    extractor.is_rich = [&plugins](const std::filesystem::path& path) {
        const std::string extension = path.extension().string();
        return extension.size() > 1 && plugins.find_rich_reader(std::string_view(extension).substr(1)) != nullptr;
    };
    extractor.extract = [](const std::filesystem::path&, std::string_view, const std::function<bool()>&) {
        return std::optional<std::string>();
    };
    return extractor;
}

QStringList rich_reader_patterns(editor::PluginManager&) { return {}; }

}  // namespace zun_app
