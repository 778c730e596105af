// Writing the editor's document as a FictionBook 2.0 file: headings open
// nested sections with titles (three levels at most), quotations become
// cites, empty paragraphs empty lines, character formats strong, emphasis,
// strikethrough and links, and pictures image references to base64
// binaries after the body. The description is the one the book was read
// with ("richtext.metadata"), or a minimal one.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace richtext {

QByteArray qdoc_to_fb2(const QTextDocument& document);

}  // namespace richtext
