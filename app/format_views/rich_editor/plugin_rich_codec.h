// Interim stand-in (replaced by the open road work): a codec that only reads, as plain
// text or HTML, through the plug-in's rich reader; no writing, images or recovery channel.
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
    // What a read gives: the text, and whether it is HTML (else plain text).
    struct Read {
        QString text;
        bool html = false;
    };

    PluginRichCodec(const editor::LoadedPlugin& plugin, std::string extension, uint32_t rich_features,
                    uint32_t paragraph_styles, std::string format_key);

    const editor::LoadedPlugin& plugin() const { return plugin_; }
    const std::string& extension() const { return extension_; }
    const std::string& image_scheme() const { return format_key_; }

    // The document in `bytes`, read by the plug-in under its call guard;
    // nothing when the plug-in has no reader or refuses the bytes.
    std::optional<Read> read(std::string_view bytes) const;

private:
    const editor::LoadedPlugin& plugin_;
    std::string extension_;
    uint32_t rich_features_ = 0;
    uint32_t paragraph_styles_ = 0;
    std::string format_key_;
};

// The process-wide codec of `extension` (lower case, no dot), made from
// `plugin` the first time the extension is asked for.
PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin& plugin, const QString& extension);

}  // namespace zun_app
