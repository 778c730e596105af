#include "app/shell/plugins/plugin_themes.h"

#include <QString>
#include <QtDebug>

#include <string>

#include "editor/plugins/plugin_manager.h"
#include "editor/plugins/plugin_text.h"

namespace zun_app {
namespace {

// A theme document is a static text of the plug-in; bounded all the same.
constexpr size_t kMaxThemeJson = size_t{4} << 20;

}  // namespace

std::vector<ThemeDocument> collect_plugin_themes(const editor::PluginManager& manager) {
    std::vector<ThemeDocument> documents;
    for (const editor::LoadedPlugin& plugin : manager.plugins()) {
        const EditorPluginInfo* info = plugin.info;
        if (info == nullptr || info->id == nullptr || info->theme_json == nullptr) continue;
        const std::string_view id = editor::plugin_id(plugin);
        if (id.empty() || !manager.is_enabled(id)) continue;
        const std::string_view json = editor::bounded_text(info->theme_json, kMaxThemeJson);
        QString error;
        std::optional<ThemeDocument> document =
            parse_theme_document(QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
        if (document) {
            documents.push_back(std::move(*document));
        } else {
            qWarning("Theme plugin %s: %s", std::string(id).c_str(), error.toUtf8().constData());
        }
    }
    return documents;
}

}  // namespace zun_app
