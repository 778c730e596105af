// The PDF plug-in: the text of a PDF file as a plain-text document, and the
// editor's rich document exported as a PDF file.
#pragma once

#include <cstddef>

#include "editor_plugin_api.h"

namespace pdf_text_codec {

int pdftext_rich_read(const unsigned char* data, size_t len, EditorRichResult* out);
int pdftext_rich_write(const EditorRichDocument* doc, EditorBuffer* out);

const EditorPluginInfo& descriptor();

}  // namespace pdf_text_codec
