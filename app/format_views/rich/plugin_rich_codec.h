// Interim stand-in (replaced by the open-road work): the rich-format codec over one plug-in keeps the plug-in, its extension, its feature and paragraph-style bits and its format key, and converts nothing.
#pragma once

#include <QString>

#include <cstdint>

#include "editor/plugins/loaded_plugin.h"

namespace zun_app {

class PluginRichCodec {
public:
    PluginRichCodec(const editor::LoadedPlugin& plugin, const QString& extension)
        : plugin_(plugin),
          extension_(extension),
          features_(plugin.info != nullptr ? plugin.info->rich_features : 0),
          image_scheme_(plugin.info != nullptr && plugin.info->format_key != nullptr
                            ? QString::fromUtf8(plugin.info->format_key)
                            : QString()) {}

    const editor::LoadedPlugin& plugin() const { return plugin_; }
    const QString& extension() const { return extension_; }
    uint32_t features() const { return features_; }
    const QString& image_scheme() const { return image_scheme_; }

private:
    editor::LoadedPlugin plugin_;
    QString extension_;
    uint32_t features_;
    QString image_scheme_;
};

// The process-wide codec for `extension` over the plug-in that claimed it;
// null without a plug-in.
PluginRichCodec* rich_plugin_codec_for(const editor::LoadedPlugin* plugin, const QString& extension);

}  // namespace zun_app
