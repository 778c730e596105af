// The descriptor of a plug-in that reads and writes a plain text format: the
// fields every such plug-in sets, everything else zero. A plug-in adds its
// other entries to the returned value.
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

constexpr EditorPluginInfo text_format_descriptor(const DescriptorText& text, const char* const* extensions,
                                                  int (*read)(const unsigned char*, size_t, EditorBuffer*),
                                                  int (*write)(const char*, size_t, EditorBuffer*)) {
    EditorPluginInfo info{};
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = text.id;
    info.name = text.name;
    info.version = text.version;
    info.author = text.author;
    info.description = text.description;
    info.capabilities = EDITOR_CAP_FORMAT_READER | EDITOR_CAP_FORMAT_WRITER;
    info.supported_extensions = extensions;
    info.read = read;
    info.write = write;
    return info;
}

}  // namespace zun_plugin
