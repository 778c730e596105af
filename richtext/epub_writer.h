// Writing the editor's document as an EPUB book. A document read from a book
// rewrites that book's archive: only the chapter files' bodies, the package's
// metadata and the inserted images change, every other entry is copied as it
// was stored. Any other document becomes a new EPUB 3 book.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantHash>

class QTextBlock;
class QTextDocument;

namespace richtext {

// The book's bytes; empty when the document cannot be written (a stored
// archive that does not read, a book whose chapter marks were all removed,
// no text at all, a failed zip write).
QByteArray qdoc_to_epub(const QTextDocument& document);

// The HTML of the blocks `first` to `last`: Qt's export of the range, or,
// when a quote or code paragraph is among them, each block's export with
// quotes wrapped in <blockquote> and code in <pre>.
QString span_body_html(const QTextBlock& first, const QTextBlock& last);
// Qt's HTML export of the block range, body content only.
QString raw_span_html(const QTextBlock& first, const QTextBlock& last);

// The package's manifest lines of `images` (name → bytes), in name order,
// with hrefs relative to the package's folder and the type from `types`
// (name → MIME type) or else the name's ending.
QString new_image_manifest_items(const QString& package_path, const QVariantHash& images,
                                 const QVariantHash& types);

}  // namespace richtext
