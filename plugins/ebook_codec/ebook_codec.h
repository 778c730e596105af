// The EPUB plug-in: a book read into one HTML text with its chapters, images
// and the archive kept for rewriting, and the editor's document written back
// into that archive or as a new book.
#pragma once

#include <cstddef>

#include "editor_plugin_api.h"

namespace ebook_codec {

int epub_rich_read(const unsigned char* data, size_t len, EditorRichResult* out);
int epub_rich_write(const EditorRichDocument* doc, EditorBuffer* out);

const EditorPluginInfo& descriptor();

}  // namespace ebook_codec
