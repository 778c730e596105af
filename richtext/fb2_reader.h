// Reading a FictionBook 2 book into the simple HTML the rich editor loads:
// section titles as headings by depth, cites as quotations, verses, empty
// lines, bold, italic, struck-out text, links, and images as "fb2:<id>"
// sources whose base64 binaries come back as images. The book's description
// is not shown: it comes back as markup, to be written back as it was.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "richtext/fb2_image.h"

namespace richtext {

struct Fb2Parsed {
    QString html;
    // The first <description> element, tags included, as UTF-8: byte for
    // byte from a UTF-8 file, decoded by the declared encoding from any
    // other. Empty when the book has none.
    QByteArray description;
    // The binaries an image of the body or of the description refers to,
    // in order of first reference; a reference without a binary gives none.
    QList<Fb2Image> images;
    // Why the XML reader stopped before the end; empty when it read the
    // whole book. What was converted up to there is not the whole book.
    QString error;
};

Fb2Parsed fb2_to_html(const QByteArray& bytes);

// The description of a book that has none.
QByteArray fb2_minimal_description();

}  // namespace richtext
