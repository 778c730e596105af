#include "markdown_codec.h"

#include "plugin_output.h"

namespace markdown_codec {
namespace {

constexpr const char* kExtensions[] = {"md", "markdown", "mdown", nullptr};

constexpr EditorPluginInfo make_descriptor() {
    EditorPluginInfo info{};
    info.api_version = EDITOR_PLUGIN_API_VERSION;
    info.id = "com.editor.format.md";
    info.name = "Markdown";
    info.version = "1.1.0";
    info.author = "editor";
    info.description = "Markdown reader/writer.";
    info.capabilities = EDITOR_CAP_FORMAT_READER | EDITOR_CAP_FORMAT_WRITER;
    info.supported_extensions = kExtensions;
    info.read = read_md;
    info.write = write_md;
    return info;
}

constexpr EditorPluginInfo kDescriptor = make_descriptor();

}  // namespace

int read_md(const unsigned char* text, size_t len, EditorBuffer* out) {
    return zun_plugin::copy_to_buffer(text, len, out);
}

int write_md(const char* text, size_t len, EditorBuffer* out) {
    return zun_plugin::copy_to_buffer(text, len, out);
}

const EditorPluginInfo& descriptor() { return kDescriptor; }

}  // namespace markdown_codec
