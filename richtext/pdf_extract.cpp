#include "richtext/pdf_extract.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringList>

namespace richtext {

QString pdf_extract(const QByteArray& bytes) {
    QByteArray data = bytes;  // shares the bytes; the buffer only reads them
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) return {};
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page) {
        QString text = document.getAllText(page).text();
        if (!text.isEmpty()) pages.append(std::move(text));
    }
    document.close();
    return pages.join(QStringLiteral("\n\n"));
}

}  // namespace richtext
