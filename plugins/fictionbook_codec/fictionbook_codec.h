// The FictionBook 2 plug-in: a book read into one HTML text with its images
// and its description, and the editor's document written back as a book.
#pragma once

#include <cstddef>

#include "editor_plugin_api.h"

namespace fictionbook_codec {

int fb2_rich_read(const unsigned char* data, size_t len, EditorRichResult* out);
int fb2_rich_write(const EditorRichDocument* doc, EditorBuffer* out);

const EditorPluginInfo& descriptor();

}  // namespace fictionbook_codec
