#include "richtext/rtf_writer.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <cstdint>

#include "richtext/paragraph_style.h"

namespace richtext {
namespace {

void append_number(QByteArray& out, long long value) { out += QByteArray::number(value); }

const char* alignment_word(Qt::Alignment alignment) {
    switch (int(alignment) & 0xF) {
    case Qt::AlignRight: return "\\qr";
    case Qt::AlignHCenter: return "\\qc";
    case Qt::AlignJustify: return "\\qj";
    default: return "\\ql";
    }
}

QImage image_resource(const QTextDocument& document, const QString& name) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.canConvert<QImage>()) {
        QImage image = resource.value<QImage>();
        if (!image.isNull()) return image;
    }
    if (resource.canConvert<QPixmap>()) return resource.value<QPixmap>().toImage();
    if (resource.typeId() == QMetaType::QByteArray) return QImage::fromData(resource.toByteArray());
    return {};
}

void write_picture(QByteArray& out, const QImage& image, QByteArray png) {
    if (png.isEmpty()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return;
    }
    out += "{\\pict\\pngblip\\picw";
    append_number(out, image.width());
    out += "\\pich";
    append_number(out, image.height());
    out += "\\picwgoal";
    append_number(out, 15LL * image.width());
    out += "\\pichgoal";
    append_number(out, 15LL * image.height());
    out += ' ';
    out += png.toHex();
    out += '}';
}

void write_text(QByteArray& out, const QTextFragment& fragment, int heading) {
    const QTextCharFormat format = fragment.charFormat();
    const bool link = format.isAnchor() && !format.anchorHref().isEmpty();
    const bool bold = heading >= 1 || (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= 401);
    const bool italic = format.fontItalic();
    const bool underline = format.fontUnderline();
    const bool strike = format.fontStrikeOut();
    if (link) {
        out += "{\\field{\\*\\fldinst HYPERLINK \"";
        out += escape_and_encode(format.anchorHref());
        out += "\"}{\\fldrslt ";
    }
    if (bold) out += "\\b ";
    if (italic) out += "\\i ";
    if (underline) out += "\\ul ";
    if (strike) out += "\\strike ";
    out += escape_and_encode(fragment.text());
    if (strike) out += "\\strike0 ";
    if (underline) out += "\\ulnone ";
    if (italic) out += "\\i0 ";
    if (bold) out += "\\b0 ";
    if (link) out += "}}";
}

void write_block(QByteArray& out, const QTextDocument& document, const QTextBlock& block,
                 const QHash<QString, QByteArray>& png_sources) {
    const QTextBlockFormat format = block.blockFormat();
    out += "\\pard";
    out += alignment_word(format.alignment());
    const int heading = format.headingLevel();
    if (heading >= 1 && heading <= 6) {
        out += "\\outlinelevel";
        append_number(out, heading - 1);
    }
    out += "\\plain ";
    if (QTextList* list = block.textList()) {
        out += "\\fi-360\\li720 ";
        if (list->format().style() == QTextListFormat::ListDecimal) {
            append_number(out, list->itemNumber(block) + 1);
            out += ".\\tab ";
        } else {
            out += "\\u8226?\\tab ";
        }
    } else if (paragraph_style_of(block) == BlockStyle::Quote) {
        out += "\\li720 ";
    }
    if (heading >= 1 && heading <= 3) {
        out += "\\fs";
        append_number(out, 40 - 4 * heading);
        out += ' ';
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QString name = format.toImageFormat().name();
            const QImage image = image_resource(document, name);
            if (!image.isNull()) write_picture(out, image, png_sources.value(name));
            continue;
        }
        write_text(out, fragment, heading);
    }
    out += "\\par\n";
}

}  // namespace

QByteArray escape_and_encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\t') out += "\\tab ";
        else if (unit == u'\\') out += "\\\\";
        else if (unit == u'{') out += "\\{";
        else if (unit == u'}') out += "\\}";
        else if (unit > 0x7F) {
            out += "\\u";
            append_number(out, static_cast<int16_t>(unit));
            out += '?';
        } else {
            out += char(unit);
        }
    }
    return out;
}

QByteArray qdoc_to_rtf(const QTextDocument& document) { return qdoc_to_rtf(document, {}); }

QByteArray qdoc_to_rtf(const QTextDocument& document, const QHash<QString, QByteArray>& png_sources) {
    QByteArray out;
    out += kRtfHeaderLine;
    out += '\n';
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        write_block(out, document, block, png_sources);
    out += "}\n";
    return out;
}

}  // namespace richtext
