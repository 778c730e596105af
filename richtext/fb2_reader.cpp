#include "richtext/fb2_reader.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <optional>

#include "richtext/fb2_namespaces.h"
#include "richtext/xml_escape.h"

namespace richtext {
namespace {

QString raw_href_of(const QXmlStreamAttributes& attributes) {
    QString href = attributes.value(QLatin1String(kXlinkNamespace), QLatin1String("href")).toString();
    if (href.isEmpty()) {
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (attribute.qualifiedName() == QLatin1String("l:href")) {
                href = attribute.value().toString();
                break;
            }
        }
    }
    if (href.isEmpty()) href = attributes.value(QString(), QLatin1String("href")).toString();
    return href;
}

QString href_of(const QXmlStreamAttributes& attributes) {
    QString href = raw_href_of(attributes);
    if (href.startsWith(QLatin1Char('#'))) href.remove(0, 1);
    return href;
}

// The bytes from the first "<description" to the end of the first
// "</description>" after it.
QByteArray raw_description_of(const QByteArray& bytes) {
    const qsizetype start = bytes.indexOf("<description");
    if (start < 0) return {};
    const QByteArray close("</description>");
    const qsizetype end = bytes.indexOf(close, start);
    if (end < 0) return {};
    return bytes.mid(start, end + close.size() - start);
}

struct Declaration {
    QString prefix;
    QString uri;
};

// The description as UTF-8. Prefixes the book declares on its root element
// and the description uses (other than "l", which every written book
// declares) are declared on the description itself, so that it stays
// well-formed inside another root.
QByteArray description_of(const QByteArray& bytes, const QString& encoding, const QList<Declaration>& root,
                          QString* error) {
    QByteArray description = raw_description_of(bytes);
    if (description.isEmpty()) return {};
    const std::optional<QStringConverter::Encoding> known = QStringConverter::encodingForName(encoding.toLatin1());
    if (!encoding.isEmpty() && !(known && *known == QStringConverter::Utf8)) {
        QStringDecoder decoder(encoding.toLatin1().constData());
        const QString text = decoder.isValid() ? QString(decoder(description)) : QString();
        if (!decoder.isValid() || decoder.hasError()) {
            *error = QStringLiteral("the description cannot be decoded as %1").arg(encoding);
            return {};
        }
        description = text.toUtf8();
    }
    const qsizetype tag_end = description.indexOf('>');
    const QByteArray start_tag = description.left(tag_end);
    QByteArray added;
    for (const Declaration& declaration : root) {
        const QByteArray prefix = declaration.prefix.toUtf8();
        if (prefix.isEmpty() || prefix == "l") continue;
        if (start_tag.contains("xmlns:" + prefix + '=') || !description.contains(prefix + ':')) continue;
        added += " xmlns:" + prefix + "=\"" + escaped_attribute(declaration.uri).toUtf8() + '"';
    }
    if (!added.isEmpty()) description.insert(qsizetype(sizeof "<description") - 1, added);
    return description;
}

QString heading_tag(int level) {
    switch (level) {
    case 1: return QStringLiteral("h1");
    case 2: return QStringLiteral("h2");
    default: return QStringLiteral("h3");
    }
}

class Converter {
public:
    explicit Converter(const QByteArray& bytes) : bytes_(bytes) {}

    Fb2Parsed run() {
        Fb2Parsed parsed;
        QByteArray data = bytes_;
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        xml_.setDevice(&device);  // decoded as it is read, not all at once
        html_ = QStringLiteral("<html><body>");
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartDocument: encoding_ = xml_.documentEncoding().toString(); break;
            case QXmlStreamReader::StartElement: start_element(); break;
            case QXmlStreamReader::EndElement: end_element(); break;
            case QXmlStreamReader::Characters: characters(); break;
            default: break;
            }
        }
        flush();
        html_ += QLatin1String("</body></html>");
        if (xml_.hasError()) {
            parsed.error = xml_.errorString();
            return parsed;
        }
        parsed.description = description_of(bytes_, encoding_, root_declarations_, &parsed.error);
        parsed.html = std::move(html_);
        for (const QString& id : referred_) {
            auto it = binaries_.find(id);
            if (it != binaries_.end()) parsed.images.append(std::move(it.value()));
        }
        return parsed;
    }

private:
    void start_element() {
        const QStringView name = xml_.name();
        if (!root_seen_) {
            root_seen_ = true;
            for (const QXmlStreamNamespaceDeclaration& d : xml_.namespaceDeclarations())
                root_declarations_.append({d.prefix().toString(), d.namespaceUri().toString()});
        }
        if (name == u"p" || name == u"text-author" || name == u"td" || name == u"th") {
            // Author lines and table cells hold their text directly: as
            // paragraphs, they are kept on the next save.
            open(title_ ? heading_tag(level_) : quote_ ? QStringLiteral("blockquote") : QStringLiteral("p"));
        } else if (name == u"v") {
            open(QStringLiteral("p"));
        } else if (name == u"subtitle") {
            open(QStringLiteral("subtitle"));
        } else if (name == u"title") {
            level_ = qBound(1, depth_, 3);
            title_ = true;
        } else if (name == u"section") {
            ++depth_;
        } else if (name == u"cite") {
            quote_ = true;
        } else if (name == u"strong") {
            paragraph_ += QLatin1String("<b>");
        } else if (name == u"emphasis") {
            paragraph_ += QLatin1String("<i>");
        } else if (name == u"strikethrough") {
            paragraph_ += QLatin1String("<s>");
        } else if (name == u"a") {
            if (!tag_.isEmpty())
                paragraph_ += QLatin1String("<a href=\"") + escaped_attribute(raw_href_of(xml_.attributes())) +
                              QLatin1String("\">");
        } else if (name == u"image") {
            image(href_of(xml_.attributes()));
        } else if (name == u"empty-line") {
            html_ += QLatin1String("<p></p>");
        } else if (name == u"description") {
            description();
        } else if (name == u"binary") {
            binary();
        }
    }

    void end_element() {
        const QStringView name = xml_.name();
        if (name == u"p" || name == u"v" || name == u"subtitle" || name == u"text-author" || name == u"td" ||
            name == u"th") {
            flush();
        } else if (name == u"section") {
            depth_ = qMax(0, depth_ - 1);
        } else if (name == u"cite") {
            flush();
            quote_ = false;
        } else if (name == u"title") {
            title_ = false;
        } else if (name == u"strong") {
            paragraph_ += QLatin1String("</b>");
        } else if (name == u"emphasis") {
            paragraph_ += QLatin1String("</i>");
        } else if (name == u"strikethrough") {
            paragraph_ += QLatin1String("</s>");
        } else if (name == u"a") {
            if (!tag_.isEmpty()) paragraph_ += QLatin1String("</a>");
        }
    }

    // Text only counts inside a block. White space alone, between two
    // inline elements of a paragraph, is the space between their words: one
    // space, so that "<strong>a</strong> <emphasis>b</emphasis>" does not
    // read (and save) as "ab".
    void characters() {
        if (tag_.isEmpty()) return;
        if (!xml_.isWhitespace()) {
            append_escaped_text(paragraph_, xml_.text());
        } else if (!paragraph_.isEmpty()) {
            paragraph_ += QLatin1Char(' ');
        }
    }

    void image(const QString& id) {
        if (id.isEmpty()) return;
        refer(id);
        const QString img = QLatin1String("<img src=\"fb2:") + escaped_attribute(id) + QLatin1String("\">");
        if (!tag_.isEmpty()) {
            paragraph_ += img;
        } else {
            html_ += QLatin1String("<p>") + img + QLatin1String("</p>");
        }
    }

    // Not shown, but the images it names (the cover) are the book's: they
    // come back, so that a save writes them again.
    void description() {
        int depth = 1;
        while (depth > 0 && !xml_.atEnd()) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (xml_.name() == u"image") {
                    const QString id = href_of(xml_.attributes());
                    if (!id.isEmpty()) refer(id);
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
    }

    void binary() {
        const QXmlStreamAttributes attributes = xml_.attributes();
        Fb2Image image;
        image.name = attributes.value(QLatin1String("id")).toString();
        image.mime = attributes.value(QLatin1String("content-type")).toString();
        QByteArray base64 = xml_.readElementText(QXmlStreamReader::SkipChildElements).toLatin1();
        image.data = QByteArray::fromBase64(base64);
        base64 = QByteArray();
        const QString id = image.name;
        binaries_.insert(id, std::move(image));
    }

    void refer(const QString& id) {
        if (referred_set_.contains(id)) return;
        referred_set_.insert(id);
        referred_.append(id);
    }

    void open(const QString& tag) {
        flush();
        tag_ = tag;
    }

    void flush() {
        if (tag_.isEmpty()) return;
        if (tag_ == u"p") {
            html_ += QLatin1String("<p style=\"white-space:pre-wrap\">");
            html_ += paragraph_;
            html_ += QLatin1String("</p>");
        } else {
            const QString tag = tag_ == u"subtitle" ? QStringLiteral("h2") : tag_;
            html_ += QLatin1Char('<');
            html_ += tag;
            html_ += QLatin1Char('>');
            html_ += paragraph_;
            html_ += QLatin1String("</");
            html_ += tag;
            html_ += QLatin1Char('>');
        }
        tag_.clear();
        paragraph_.truncate(0);  // keeps its capacity for the next paragraph
    }

    const QByteArray& bytes_;
    QXmlStreamReader xml_;
    QString encoding_;
    bool root_seen_ = false;
    QList<Declaration> root_declarations_;
    QString html_;
    QString paragraph_;
    QString tag_;
    bool quote_ = false;
    bool title_ = false;
    int depth_ = 0;
    int level_ = 1;
    QHash<QString, Fb2Image> binaries_;
    QStringList referred_;
    QSet<QString> referred_set_;
};

}  // namespace

Fb2Parsed fb2_to_html(const QByteArray& bytes) { return Converter(bytes).run(); }

QByteArray fb2_minimal_description() {
    return QByteArrayLiteral(
        "<description><title-info><genre>prose</genre><author><nickname>Unknown</nickname></author>"
        "<book-title>Untitled</book-title><lang>und</lang></title-info></description>");
}

}  // namespace richtext
