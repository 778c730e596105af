// The reading side of a rich-format plug-in for one extension, as the rich
// document tab uses it.
//
// Stand-in for the rich-format codec: it only reads (the plug-in's rich_read
// under its call guard, the result handed back as HTML or plain text); it
// writes nothing and has no recovery channel.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor {
struct LoadedPlugin;
}

namespace zun_app {

class PluginRichCodec {
public:
    struct Text {
        bool html = false;
        QString text;
    };

    PluginRichCodec(const editor::LoadedPlugin& plugin, std::string extension, uint32_t rich_features,
                    uint32_t paragraph_styles, std::string format_key);

    const editor::LoadedPlugin& plugin() const { return plugin_; }
    const std::string& extension() const { return extension_; }
    uint32_t rich_features() const { return rich_features_; }
    uint32_t paragraph_styles() const { return paragraph_styles_; }
    // The scheme of the document's image resources: the plug-in's format key.
    const std::string& image_scheme() const { return format_key_; }

    // The document in `bytes`; nothing when the plug-in refuses it.
    std::optional<Text> read(std::string_view bytes) const;

private:
    const editor::LoadedPlugin& plugin_;
    std::string extension_;
    uint32_t rich_features_ = 0;
    uint32_t paragraph_styles_ = 0;
    std::string format_key_;
};

}  // namespace zun_app
