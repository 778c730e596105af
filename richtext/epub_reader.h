// Reading an EPUB book into one HTML text: the container names the package
// document, whose spine gives the chapter files in reading order; the bodies
// of those files are joined, and image references inside them that name one
// of the book's images become "epub:" and the image's archive path.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include "richtext/fb2_image.h"

namespace richtext {

struct EpubParsed {
    QStringList chapter_paths;    // archive path of each chapter kept
    QByteArrayList chapter_bodies;  // its body content as UTF-8, same order
    QByteArray package_path;      // UTF-8; empty when no chapter was kept
    QByteArray metadata;          // the package's raw <metadata> element, tags included
    QList<Fb2Image> images;       // the manifest's images, manifest order
};

// Index of the first "<body" followed by white space, "/" or ">"; -1 when
// there is none.
qsizetype find_body_open(const QString& html);

// The book in `archive`; no chapters for anything that is not a readable book
// (not a zip, over the size limits, no container, package or spine document).
EpubParsed epub_to_html(const QByteArray& archive);

}  // namespace richtext
