// An image a book carries: the key the document names it by, its encoded
// bytes and its MIME type. EPUB keys are archive paths, FB2 keys binary ids.
#pragma once

#include <QByteArray>
#include <QString>

namespace richtext {

struct Fb2Image {
    QString name;
    QByteArray data;
    QString mime;
};

}  // namespace richtext
