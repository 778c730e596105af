#include "richtext/reconstruct_document.h"

#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include "richtext/document_properties.h"
#include "richtext/svg_references.h"

namespace richtext {
namespace {

QString text_of(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QByteArray bytes_of(const void* data, uint64_t size) {
    if (!data || size == 0 || size > uint64_t(INT32_MAX)) return {};
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

QImage decoded(const QByteArray& bytes) {
    if (looks_like_svg(bytes)) return QImage::fromData(svg_without_outside_references(bytes));
    return QImage::fromData(bytes);
}

}  // namespace

void reconstruct_document(const EditorRichDocument& doc, QTextDocument& out) {
    out.clear();
    const QString title = text_of(doc.title);
    out.setHtml(QString::fromUtf8(bytes_of(doc.html, doc.html_size)));
    // After the HTML: loading it replaces the title with the HTML's own.
    if (!title.isEmpty()) out.setMetaInformation(QTextDocument::DocumentTitle, title);

    const QString key = text_of(doc.image_scheme);
    QHash<QString, QVariant> image_bytes;
    QHash<QString, QVariant> image_types;
    for (uint64_t i = 0; doc.images && i < doc.image_count; ++i) {
        const EditorRichImage& image = doc.images[i];
        const QByteArray bytes = bytes_of(image.data, image.size);
        const QString name = text_of(image.name);
        const QImage picture = decoded(bytes);
        if (!picture.isNull() && !key.isEmpty())
            out.addResource(QTextDocument::ImageResource, QUrl(key + QLatin1Char(':') + name), picture);
        if (key == QLatin1String("epub") || key == QLatin1String("fb2")) {
            image_bytes.insert(name, bytes);
            image_types.insert(name, text_of(image.mime));
        }
    }
    if (key == QLatin1String("epub") && !image_bytes.isEmpty()) {
        out.setProperty(kPropEpubNewImages, image_bytes);
        out.setProperty(kPropEpubNewMime, image_types);
    } else if (key == QLatin1String("fb2")) {
        out.setProperty(kPropFb2BinData, image_bytes);
        out.setProperty(kPropFb2BinMime, image_types);
    }

    const QByteArray metadata = bytes_of(doc.metadata, doc.metadata_size);
    if (!metadata.isEmpty()) out.setProperty(kPropMetadata, metadata);
    const QByteArray original = bytes_of(doc.epub_original, doc.epub_original_size);
    if (!original.isEmpty()) out.setProperty(kPropEpubOriginal, original);
    const QByteArray package_path = doc.epub_opf_path ? QByteArray(doc.epub_opf_path) : QByteArray();
    if (!package_path.isEmpty()) out.setProperty(kPropEpubOpfPath, package_path);

    for (uint64_t i = 0; doc.chapters && i < doc.chapter_count; ++i) {
        const EditorRichChapterW& chapter = doc.chapters[i];
        if (chapter.block < 0 || chapter.block > INT32_MAX) continue;
        QTextBlock block = out.findBlockByNumber(int(chapter.block));
        if (!block.isValid()) continue;
        QTextBlockFormat format = block.blockFormat();
        format.setProperty(kChapterTitleProperty, text_of(chapter.title));
        QTextCursor(block).setBlockFormat(format);
    }
    out.setModified(false);
}

}  // namespace richtext
