#include "richtext/pdf_export.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace richtext {

bool qdoc_to_pdf(const QTextDocument& document, QByteArray& out) {
    out.clear();
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        const QString title = document.metaInformation(QTextDocument::DocumentTitle);
        if (!title.isEmpty()) writer.setTitle(title);
        document.print(&writer);
    }  // the writer finishes the file as it goes
    buffer.close();
    return out.startsWith("%PDF");
}

}  // namespace richtext
