// The host's rich document rebuilt inside a plug-in from the record the host
// lends to a write: text and formatting, images as resources under the
// format's scheme, chapter marks on their blocks, and the source file's kept
// parts as the document's properties (document_properties.h).
#pragma once

#include "editor_plugin_api.h"

class QTextDocument;

namespace richtext {

// Clears `out` and rebuilds it from `doc`. Never fails: images that do not
// decode are not registered, chapters outside the document are skipped.
void reconstruct_document(const EditorRichDocument& doc, QTextDocument& out);

}  // namespace richtext
