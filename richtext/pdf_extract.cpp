#include "richtext/pdf_extract.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringList>

namespace richtext {
namespace {

// Characters asked for at a time: Qt allocates a buffer of this many for
// every call, whatever the page holds.
constexpr int kTextChunk = 64 * 1024;

// The text of one page. Qt's selection by index is a fifth faster than its
// whole-page text, which also measures every line's bounds.
QString page_text(QPdfDocument& document, int page) {
    QString text;
    for (int start = 0;; start += kTextChunk) {
        const QString part = document.getSelectionAtIndex(page, start, kTextChunk).text();
        text += part;
        if (part.size() < kTextChunk) return text;
    }
}

}  // namespace

QString pdf_extract(const QByteArray& bytes) {
    QByteArray data = bytes;  // shares the bytes; the buffer only reads them
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) return {};
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page) {
        QString text = page_text(document, page);
        if (!text.isEmpty()) pages.append(std::move(text));
    }
    document.close();
    return pages.join(QStringLiteral("\n\n"));
}

}  // namespace richtext
