#include "markdown_codec.h"

#include "plugin_descriptor.h"
#include "plugin_output.h"

namespace markdown_codec {
namespace {

constexpr const char* kExtensions[] = {"md", "markdown", "mdown", nullptr};

constexpr EditorPluginInfo kDescriptor = zun_plugin::text_format_descriptor(
    {"com.editor.format.md", "Markdown", "1.1.0", "editor", "Markdown reader/writer."}, kExtensions, read_md, write_md);

}  // namespace

int read_md(const unsigned char* text, size_t len, EditorBuffer* out) {
    return zun_plugin::copy_to_buffer(text, len, out);
}

int write_md(const char* text, size_t len, EditorBuffer* out) {
    return zun_plugin::copy_to_buffer(text, len, out);
}

const EditorPluginInfo& descriptor() { return kDescriptor; }

}  // namespace markdown_codec
