// The descriptors of the format plug-ins: the fields every plug-in of a kind
// sets, everything else zero. A plug-in adds its other entries to the
// returned value.
#pragma once

#include "editor_plugin_api.h"

namespace zun_plugin {

struct DescriptorText {
    const char* id;
    const char* name;
    const char* version;
    const char* author;
    const char* description;
};

// The API version and the texts; everything else zero.
constexpr EditorPluginInfo described(const DescriptorText& text) {
    EditorPluginInfo info{};
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = text.id;
    info.name = text.name;
    info.version = text.version;
    info.author = text.author;
    info.description = text.description;
    return info;
}

constexpr EditorPluginInfo text_format_descriptor(const DescriptorText& text, const char* const* extensions,
                                                  int (*read)(const unsigned char*, size_t, EditorBuffer*),
                                                  int (*write)(const char*, size_t, EditorBuffer*)) {
    EditorPluginInfo info = described(text);
    info.capabilities = EDITOR_CAP_FORMAT_READER | EDITOR_CAP_FORMAT_WRITER;
    info.supported_extensions = extensions;
    info.read = read;
    info.write = write;
    return info;
}

// The descriptor of a plug-in that reads and writes a rich format: the rich
// entries, the extensions, the feature and paragraph-style words and the
// format key (which also names the document's image scheme).
constexpr EditorPluginInfo rich_format_descriptor(const DescriptorText& text, const char* const* extensions,
                                                  int (*read)(const unsigned char*, size_t, EditorRichResult*),
                                                  int (*write)(const EditorRichDocument*, EditorBuffer*),
                                                  uint32_t features, uint32_t paragraph_styles,
                                                  const char* format_key) {
    EditorPluginInfo info = described(text);
    info.capabilities = EDITOR_CAP_RICH_READER | EDITOR_CAP_RICH_WRITER;
    info.rich_extensions = extensions;
    info.rich_read = read;
    info.rich_write = write;
    info.rich_features = features;
    info.paragraph_styles = paragraph_styles;
    info.format_key = format_key;
    return info;
}

}  // namespace zun_plugin
