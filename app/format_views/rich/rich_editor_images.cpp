// Pictures in the rich-document tab: the image dialog, and inserting a
// picture under a name the format's writer understands, with the bytes it
// came as kept in the document's properties for that writer.
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QVariantHash>

#include <algorithm>
#include <climits>

#include "app/format_views/rich/codec/image_decode.h"
#include "app/format_views/rich/codec/image_resources.h"
#include "app/format_views/rich/dialogs/image_dialog.h"
#include "app/format_views/rich/paper/paper_text_edit.h"
#include "app/format_views/rich/rich_editor_widget.h"
#include "richtext/document_properties.h"
#include "richtext/rich_format_codec.h"

namespace zun_app {
namespace {

// The extension of an EPUB picture of MIME type `mime`.
QString extension_for(const QString& mime) {
    if (mime == QLatin1String("image/gif")) return QStringLiteral("gif");
    if (mime == QLatin1String("image/svg+xml")) return QStringLiteral("svg");
    if (mime == QLatin1String("image/jpeg")) return QStringLiteral("jpg");
    if (mime == QLatin1String("image/webp")) return QStringLiteral("webp");
    return QStringLiteral("png");
}

}  // namespace

void RichEditorWidget::insert_image_dialog() {
    if (description_shown_) return;
    ImageDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    insert_image(dialog.bytes(), dialog.mime(), dialog.caption());
}

int RichEditorWidget::next_image_index() const {
    static const QRegularExpression kInserted(QStringLiteral("inserted[_-](\\d+)"));
    int largest = 0;
    const QTextDocument* document = paper_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QRegularExpressionMatch match = kInserted.match(format.toImageFormat().name());
            if (!match.hasMatch()) continue;
            bool fits = false;
            const int number = match.capturedView(1).toInt(&fits);
            if (fits) largest = std::max(largest, number);
        }
    }
    // Saturates: a name numbered at the largest int gives that number again.
    return largest == INT_MAX ? INT_MAX : largest + 1;
}

void RichEditorWidget::stash_image(const char* data_property, const char* mime_property, const QString& name,
                                   const QByteArray& bytes, const QString& mime) {
    QTextDocument* document = paper_->document();
    QVariantHash data = document->property(data_property).toHash();
    QVariantHash mimes = document->property(mime_property).toHash();
    data.insert(name, bytes);
    mimes.insert(name, mime);
    document->setProperty(data_property, data);
    document->setProperty(mime_property, mimes);
}

void RichEditorWidget::insert_image(const QByteArray& bytes, const QString& mime, const QString& caption) {
    if (description_shown_ || bytes.isEmpty()) return;
    const QImage picture = decode_picture(bytes, mime);
    if (picture.isNull()) return;

    const QString scheme = codec_ != nullptr ? codec_->image_scheme() : QString();
    const int number = next_image_index();
    const bool epub = scheme == QLatin1String("epub");
    const QString name = epub ? QStringLiteral("OEBPS/images/inserted-%1.%2").arg(number).arg(extension_for(mime))
                              : QStringLiteral("img_inserted_%1").arg(number);
    const QString url = (scheme.isEmpty() ? QStringLiteral("img") : scheme) + QLatin1Char(':') + name;

    QTextDocument* document = paper_->document();
    add_image_resource(*document, url, picture);
    if (!scheme.isEmpty()) {
        if (epub) {
            stash_image(richtext::kPropEpubNewImages, richtext::kPropEpubNewMime, name, bytes, mime);
        } else {
            stash_image(richtext::kPropFb2BinData, richtext::kPropFb2BinMime, name, bytes, mime);
        }
        document->setProperty(richtext::kPropImageScheme, scheme);
    }

    QTextCursor cursor = paper_->textCursor();
    cursor.beginEditBlock();
    QTextImageFormat image;
    image.setName(url);
    cursor.insertImage(image);
    if (!caption.isEmpty()) {
        cursor.insertBlock();
        QTextBlockFormat centred = cursor.blockFormat();
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        cursor.insertText(caption, italic);
    }
    cursor.endEditBlock();
    paper_->setTextCursor(cursor);
    paper_->constrain_images();
    document->setModified(true);
    sync_format_state();
}

}  // namespace zun_app
