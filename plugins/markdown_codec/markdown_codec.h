// The entries of the Markdown plug-in: Markdown is edited as its own text, so
// reading and writing pass the UTF-8 text through unchanged (a byte-order
// mark and CR LF line ends included).
#pragma once

#include <cstddef>

#include "editor_plugin_api.h"

namespace markdown_codec {

int read_md(const unsigned char* text, size_t len, EditorBuffer* out);
int write_md(const char* text, size_t len, EditorBuffer* out);

// The plug-in's constant descriptor.
const EditorPluginInfo& descriptor();

}  // namespace markdown_codec
