// Interim stand-in (replaced by the open road work): see plugin_rich_codec.h.
#include "app/format_views/rich_editor/plugin_rich_codec.h"

#include <map>
#include <memory>
#include <utility>

#include "app/plugin_host/plugin_call_guard.h"
#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

PluginRichCodec::PluginRichCodec(const editor::LoadedPlugin& plugin, std::string extension, uint32_t rich_features,
                                 uint32_t paragraph_styles, std::string format_key)
    : plugin_(plugin),
      extension_(std::move(extension)),
      rich_features_(rich_features),
      paragraph_styles_(paragraph_styles),
      format_key_(std::move(format_key)) {}

std::optional<PluginRichCodec::Read> PluginRichCodec::read(std::string_view bytes) const {
    const EditorPluginInfo* info = plugin_.info;
    if (info == nullptr || info->rich_read == nullptr || (info->capabilities & EDITOR_CAP_RICH_READER) == 0) return {};
    EditorRichResult result{};
    PluginCallGuard turn(plugin_, PluginCaller::Gui);
    if (!turn) return {};
    if (info->rich_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &result) != EDITOR_OK) {
        return {};
    }
    Read read;
    read.html = result.kind == EDITOR_RICH_KIND_HTML;
    if (result.text != nullptr) read.text = QString::fromUtf8(result.text, static_cast<qsizetype>(result.text_len));
    if (result.free_result != nullptr) result.free_result(&result);
    return read;
}

PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin& plugin, const QString& extension) {
    static std::map<std::string, std::unique_ptr<PluginRichCodec>> codecs;
    const std::string key = extension.toUtf8().toStdString();
    auto found = codecs.find(key);
    if (found != codecs.end()) return found->second.get();
    const EditorPluginInfo* info = plugin.info;
    auto codec = std::make_unique<PluginRichCodec>(
        plugin, key, info != nullptr ? info->rich_features : 0u, info != nullptr ? info->paragraph_styles : 0u,
        info != nullptr && info->format_key != nullptr ? std::string(info->format_key) : std::string());
    return codecs.emplace(key, std::move(codec)).first->second.get();
}

}  // namespace zun_app
