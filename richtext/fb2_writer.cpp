#include "richtext/fb2_writer.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>
#include <QVariant>
#include <QXmlStreamReader>

#include "richtext/document_properties.h"
#include "richtext/fb2_namespaces.h"
#include "richtext/fb2_reader.h"
#include "richtext/paragraph_style.h"
#include "richtext/xml_escape.h"

namespace richtext {
namespace {

struct Binary {
    QByteArray id;  // UTF-8
    QByteArray base64;
    QByteArray type;
};

// The kept description when it is one; a document read from another format
// carries that format's metadata, which is no FB2 description.
QByteArray description_of(const QTextDocument& document) {
    const QByteArray kept = document.property(kPropMetadata).toByteArray();
    if (kept.trimmed().startsWith("<description")) return kept;
    return fb2_minimal_description();
}

// The image ids the description refers to (the cover), in order.
QStringList description_images(const QByteArray& description) {
    QStringList ids;
    QXmlStreamReader xml(description);
    xml.setNamespaceProcessing(false);  // its prefixes are declared on the root
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView name = xml.name();
        if (name != u"image" && !name.endsWith(u":image")) continue;
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            const QStringView qualified = attribute.qualifiedName();
            if (qualified != u"href" && !qualified.endsWith(u":href")) continue;
            QString id = attribute.value().toString();
            if (id.startsWith(QLatin1Char('#'))) id.remove(0, 1);
            if (!id.isEmpty()) ids.append(id);
            break;
        }
    }
    return ids;
}

QByteArray png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return bytes;
}

class Writer {
public:
    explicit Writer(const QTextDocument& document)
        : document_(document),
          stored_(document.property(kPropFb2BinData).toHash()),
          stored_types_(document.property(kPropFb2BinMime).toHash()) {}

    QByteArray run() {
        const QByteArray description = description_of(document_);
        out_ = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FictionBook xmlns=\"") + kFb2Namespace +
               QByteArrayLiteral("\" xmlns:l=\"") + kXlinkNamespace + QByteArrayLiteral("\">\n") + description +
               QByteArrayLiteral("\n<body>\n");
        for (const QString& id : description_images(description)) {
            if (stored_.contains(id)) add_stored(id);
        }
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) write_block(block);
        if (!opened_) {
            out_ += "<section>\n<empty-line/>\n";
            depth_ = 1;
        }
        for (; depth_ > 0; --depth_) out_ += "</section>\n";
        out_ += "</body>\n";
        for (const Binary& binary : binaries_) {
            out_ += "<binary id=\"" + binary.id + "\" content-type=\"" + binary.type + "\">" + binary.base64 +
                    "</binary>\n";
        }
        out_ += "</FictionBook>\n";
        return std::move(out_);
    }

private:
    void write_block(const QTextBlock& block) {
        const int level = block.blockFormat().headingLevel();
        QByteArray inline_text = list_prefix(block);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid()) inline_text += fragment_markup(fragment);
        }
        if (level < 1) {
            if (depth_ == 0) open_section();
            if (inline_text.trimmed().isEmpty()) {
                out_ += "<empty-line/>\n";
            } else if (paragraph_style_of(block) == BlockStyle::Quote && !block.textList()) {
                out_ += "<cite><p>" + inline_text + "</p></cite>\n";
            } else {
                out_ += "<p>" + inline_text + "</p>\n";
            }
            return;
        }
        const int nesting = qMin(level, 3);
        for (; depth_ >= nesting; --depth_) out_ += "</section>\n";
        while (depth_ < nesting) open_section();
        out_ += "<title><p>" + inline_text + "</p></title>\n";
    }

    void open_section() {
        out_ += "<section>\n";
        ++depth_;
        opened_ = true;
    }

    static QByteArray list_prefix(const QTextBlock& block) {
        QTextList* list = block.textList();
        if (!list) return {};
        if (list->format().style() == QTextListFormat::ListDecimal)
            return QByteArray::number(list->itemNumber(block) + 1) + ". ";
        return QByteArrayLiteral("\xe2\x80\xa2 ");
    }

    QByteArray fragment_markup(const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            // Equal pictures side by side share one fragment.
            QByteArray images;
            const QString name = format.toImageFormat().name();
            for (int i = 0; i < fragment.length(); ++i) images += image_markup(name);
            return images;
        }
        QByteArray text = xml_escape(fragment.text());
        if (format.fontStrikeOut()) text = "<strikethrough>" + text + "</strikethrough>";
        if (format.fontItalic()) text = "<emphasis>" + text + "</emphasis>";
        if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() > 400)
            text = "<strong>" + text + "</strong>";
        if (format.isAnchor() && !format.anchorHref().isEmpty())
            text = "<a l:href=\"" + xml_escape(format.anchorHref()) + "\">" + text + "</a>";
        return text;
    }

    QByteArray image_markup(const QString& name) {
        QString id;
        const bool kept_name = name.startsWith(QLatin1String("fb2:")) && name.size() > 4;
        if (kept_name) {
            id = name.mid(4);
            if (stored_.contains(id)) {
                add_stored(id);
                return reference(id);
            }
        } else {
            id = new_id();
        }
        if (listed_.contains(id)) return reference(id);
        const QImage image = resource_image(name);
        if (image.isNull()) return {};
        const QByteArray png = png_of(image);
        if (png.isEmpty()) return {};
        listed_.insert(id);
        binaries_.append({xml_escape(id), png.toBase64(), QByteArrayLiteral("image/png")});
        return reference(id);
    }

    // Only resources the document holds: a name that reads as a local path
    // would otherwise make the document load that file.
    QImage resource_image(const QString& name) const {
        const QUrl url(name);
        const QString scheme = url.scheme();
        if (scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc")) return {};
        return qvariant_cast<QImage>(document_.resource(QTextDocument::ImageResource, url));
    }

    void add_stored(const QString& id) {
        if (listed_.contains(id)) return;
        listed_.insert(id);
        QString type = stored_types_.value(id).toString();
        if (type.isEmpty()) type = QStringLiteral("image/jpeg");
        binaries_.append({xml_escape(id), stored_.value(id).toByteArray().toBase64(), xml_escape(type)});
    }

    // "img" and a number no binary of the book uses.
    QString new_id() {
        QString id;
        do {
            id = QStringLiteral("img%1").arg(++counter_);
        } while (stored_.contains(id) || listed_.contains(id));
        return id;
    }

    static QByteArray reference(const QString& id) { return "<image l:href=\"#" + xml_escape(id) + "\"/>"; }

    const QTextDocument& document_;
    const QVariantHash stored_;
    const QVariantHash stored_types_;
    QByteArray out_;
    QList<Binary> binaries_;
    QSet<QString> listed_;
    int depth_ = 0;
    bool opened_ = false;
    int counter_ = 0;
};

}  // namespace

QByteArray qdoc_to_fb2(const QTextDocument& document) { return Writer(document).run(); }

}  // namespace richtext
