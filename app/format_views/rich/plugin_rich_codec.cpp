#include "app/format_views/rich/plugin_rich_codec.h"

#include <cstring>

#include "app/plugin_host/plugin_call_guard.h"
#include "app/plugin_host/rich_result_text.h"
#include "editor/PluginAPI/editor_plugin_api.h"
#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

PluginRichCodec::PluginRichCodec(const editor::LoadedPlugin& plugin, std::string extension, uint32_t rich_features,
                                 uint32_t paragraph_styles, std::string format_key)
    : plugin_(plugin),
      extension_(std::move(extension)),
      rich_features_(rich_features),
      paragraph_styles_(paragraph_styles),
      format_key_(std::move(format_key)) {}

std::optional<PluginRichCodec::Text> PluginRichCodec::read(std::string_view bytes) const {
    const EditorPluginInfo* info = plugin_.info;
    if (info == nullptr || info->rich_read == nullptr || (info->capabilities & EDITOR_CAP_RICH_READER) == 0) return {};
    EditorRichResult result;
    std::memset(&result, 0, sizeof result);
    int code = 0;
    {
        PluginCallGuard turn(plugin_, PluginCaller::Gui);
        code = info->rich_read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &result);
    }
    if (code != EDITOR_OK) return {};
    const RichResultText read = rich_result_text(result);
    Text text{read.html, QString::fromUtf8(read.text.data(), static_cast<qsizetype>(read.text.size()))};
    if (result.free_result != nullptr) result.free_result(&result);
    return text;
}

}  // namespace zun_app
