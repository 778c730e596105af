#include "richtext/epub_writer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUuid>

#include <algorithm>

#include "richtext/archive_paths.h"
#include "richtext/document_properties.h"
#include "richtext/epub_reader.h"
#include "richtext/paragraph_style.h"
#include "richtext/zip_archive.h"

namespace richtext {
namespace {

const char kChapterTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head><meta charset=\"utf-8\"/><title>%1</title></head>\n"
    "<body>%2</body>\n"
    "</html>\n";

const char kPackageTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"bookid\">\n"
    "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
    "    <dc:title>%1</dc:title>\n"
    "    <dc:language>en</dc:language>\n"
    "    <dc:identifier id=\"bookid\">urn:uuid:%2</dc:identifier>\n"
    "    <meta property=\"dcterms:modified\">%5</meta>\n"
    "  </metadata>\n"
    "  <manifest>\n"
    "%3  </manifest>\n"
    "  <spine>\n"
    "%4  </spine>\n"
    "</package>\n";

const char kNavTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
    "<head><meta charset=\"utf-8\"/><title>%1</title></head>\n"
    "<body><nav epub:type=\"toc\"><ol>\n"
    "%2</ol></nav></body>\n"
    "</html>\n";

const char kContainer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>\n"
    "</container>\n";

// `pattern` with each %1…%9 replaced by its argument in one pass, so an
// argument holding "%2" is not replaced again.
QString fill(const QString& pattern, const QStringList& args) {
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1] >= QLatin1Char('1') &&
            pattern[i + 1] <= QLatin1Char('9')) {
            const qsizetype n = pattern[i + 1].unicode() - '1';
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString escaped(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return text;
}

// The body content of Qt's export, without its fragment comments; the named
// space entity, unknown to XHTML, as its number.
QString fragment_body_inner(const QString& html) {
    static const QRegularExpression marks(QStringLiteral(R"(<!--\s*(Start|End)Fragment\s*-->)"));
    QString inner = html;
    const qsizetype open = html.indexOf(QLatin1String("<body"));
    const qsizetype gt = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
    const qsizetype close = html.lastIndexOf(QLatin1String("</body>"));
    if (open >= 0 && gt >= 0 && close >= gt) {
        inner = html.mid(gt + 1, close - gt - 1);
        inner.remove(marks);
    }
    inner.replace(QLatin1String("&nbsp;"), QLatin1String("&#160;"));
    return inner;
}

// Every src="epub:<path>" of a body becomes the path relative to the file the
// body is written into, which is what other readers resolve.
QString with_relative_sources(const QString& body, const QString& file) {
    static const QRegularExpression source(QStringLiteral(R"(src=(["'])epub:([^"']*)\1)"));
    QString out;
    qsizetype done = 0;
    auto it = source.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(body).mid(done, match.capturedStart(0) - done);
        const QString quote = match.captured(1);
        out += QLatin1String("src=") + quote + relative_archive_path(file, match.captured(2)) + quote;
        done = match.capturedEnd(0);
    }
    if (done == 0) return body;
    out += QStringView(body).mid(done);
    return out;
}

QString type_of(const QString& name) {
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".png"))) return QStringLiteral("image/png");
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return QStringLiteral("image/jpeg");
    if (lower.endsWith(QLatin1String(".gif"))) return QStringLiteral("image/gif");
    if (lower.endsWith(QLatin1String(".webp"))) return QStringLiteral("image/webp");
    if (lower.endsWith(QLatin1String(".svg"))) return QStringLiteral("image/svg+xml");
    return QStringLiteral("application/octet-stream");
}

struct ChapterStart {
    int block = 0;
    QString mark;
};

QList<ChapterStart> chapter_starts(const QTextDocument& document) {
    QList<ChapterStart> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(kChapterTitleProperty))
            starts.append({block.blockNumber(), format.property(kChapterTitleProperty).toString()});
    }
    if (!starts.isEmpty()) starts.first().block = 0;
    return starts;
}

// The body of each chapter start's block range, in order; a range whose
// first or last block does not exist has none.
QList<std::pair<QString, QString>> chapter_bodies(const QTextDocument& document, const QList<ChapterStart>& starts) {
    QList<std::pair<QString, QString>> bodies;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const int last_number = i + 1 < starts.size() ? starts[i + 1].block - 1 : document.blockCount() - 1;
        const QTextBlock first = document.findBlockByNumber(starts[i].block);
        const QTextBlock last = document.findBlockByNumber(last_number);
        if (!first.isValid() || !last.isValid() || last_number < starts[i].block) continue;
        bodies.append({starts[i].mark, span_body_html(first, last)});
    }
    return bodies;
}

QByteArray rewrite_book(const QTextDocument& document, const QByteArray& original, const QVariantHash& images,
                        const QVariantHash& types) {
    const ZipReader reader(original);
    if (!reader.ok() || reader.names().isEmpty()) return {};
    const QList<ChapterStart> starts = chapter_starts(document);
    if (starts.isEmpty()) return {};
    QHash<QString, QString> bodies;
    for (const auto& [mark, body] : chapter_bodies(document, starts)) bodies[mark] += body;
    if (bodies.isEmpty()) return {};
    const QString package_path = QString::fromUtf8(document.property(kPropEpubOpfPath).toByteArray());
    const QByteArray metadata = document.property(kPropMetadata).toByteArray();

    QList<ZipEntry> entries;
    qsizetype package_entry = -1;
    for (qsizetype i = 0; i < reader.names().size(); ++i) {
        const QString& name = reader.names()[i];
        if (!package_path.isEmpty() && name == package_path) {
            std::optional<QByteArray> bytes = reader.read(i);
            if (!bytes) return {};
            const qsizetype open = bytes->indexOf("<metadata");
            const QByteArray close("</metadata>");
            const qsizetype end = open < 0 ? -1 : bytes->indexOf(close, open);
            if (!metadata.isEmpty() && end >= 0) bytes->replace(open, end + close.size() - open, metadata);
            package_entry = entries.size();
            entries.append({name, std::move(*bytes)});
            continue;
        }
        auto body = bodies.constFind(name);
        if (body != bodies.constEnd()) {
            std::optional<QByteArray> bytes = reader.read(i);
            if (!bytes) return {};
            const QString text = QString::fromUtf8(*bytes);
            const qsizetype open = find_body_open(text);
            const qsizetype gt = open < 0 ? -1 : text.indexOf(QLatin1Char('>'), open);
            const qsizetype close = text.lastIndexOf(QLatin1String("</body>"));
            if (open >= 0 && gt >= 0 && close >= gt) {
                const QString rewritten = text.left(gt + 1) + with_relative_sources(body.value(), name) + text.mid(close);
                entries.append({name, rewritten.toUtf8()});
            } else {
                entries.append({name, std::move(*bytes)});
            }
            continue;
        }
        entries.append({name, {}, reader.index_at(i)});
    }

    if (!images.isEmpty()) {
        QStringList names = images.keys();
        std::sort(names.begin(), names.end());
        const QSet<QString> present(reader.names().cbegin(), reader.names().cend());
        QVariantHash added;
        for (const QString& name : names) {
            if (present.contains(name)) continue;
            entries.append({name, images.value(name).toByteArray()});
            added.insert(name, images.value(name));
        }
        const QString lines = new_image_manifest_items(package_path, added, types);
        if (!lines.isEmpty() && package_entry >= 0) {
            QByteArray& package = entries[package_entry].data;
            const qsizetype at = package.indexOf("</manifest>");
            if (at >= 0) package.insert(at, lines.toUtf8());
        }
    }
    return zip_write(entries, &reader);
}

QString title_of(const QTextDocument& document) {
    QString title = document.metaInformation(QTextDocument::DocumentTitle);
    if (title.isEmpty()) {
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QString text = block.text().trimmed();
            if (!text.isEmpty()) {
                title = text.left(120);
                break;
            }
        }
    }
    if (title.isEmpty()) title = QStringLiteral("Untitled");
    return escaped(title);
}

QByteArray new_book(const QTextDocument& document, const QVariantHash& images, const QVariantHash& types) {
    QList<ChapterStart> starts = chapter_starts(document);
    if (starts.isEmpty()) starts.append(ChapterStart{0, QString()});
    const QList<std::pair<QString, QString>> bodies = chapter_bodies(document, starts);
    if (bodies.isEmpty()) return {};
    const QString title = title_of(document);
    const QString identifier =
        QUuid::createUuidV5(QUuid(), document.toPlainText().toUtf8()).toString(QUuid::WithoutBraces);
    const QString modified = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));

    QList<ZipEntry> entries;
    entries.append({QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")});
    QString manifest = QStringLiteral("    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n");
    QString spine;
    QString contents;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        const QString number = QString::number(i + 1);
        const QString file = QStringLiteral("chapter%1.xhtml").arg(number);
        const QString path = QStringLiteral("OEBPS/") + file;
        const QString body = with_relative_sources(bodies[i].second, path);
        entries.append({path, fill(QString::fromLatin1(kChapterTemplate), {title, body}).toUtf8()});
        manifest += fill(QStringLiteral("    <item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>\n"),
                         {QStringLiteral("chap") + number, file});
        spine += fill(QStringLiteral("    <itemref idref=\"%1\"/>\n"), {QStringLiteral("chap") + number});
        const QString label = bodies[i].first.isEmpty() ? number : escaped(bodies[i].first);
        contents += fill(QStringLiteral("<li><a href=\"%1\">%2</a></li>\n"), {file, label});
    }
    entries.append({QStringLiteral("OEBPS/nav.xhtml"), fill(QString::fromLatin1(kNavTemplate), {title, contents}).toUtf8()});
    QStringList names = images.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : names) entries.append({name, images.value(name).toByteArray()});
    manifest += new_image_manifest_items(QStringLiteral("OEBPS/content.opf"), images, types);
    entries.append({QStringLiteral("META-INF/container.xml"), QByteArray(kContainer)});
    entries.append({QStringLiteral("OEBPS/content.opf"),
                    fill(QString::fromLatin1(kPackageTemplate), {title, identifier, manifest, spine, modified}).toUtf8()});
    return zip_write(entries);
}

}  // namespace

QString raw_span_html(const QTextBlock& first, const QTextBlock& last) {
    QTextCursor cursor(first);
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(cursor.selection());
    const int level = first.blockFormat().headingLevel();
    if (level > 0) {
        QTextCursor head(copy.firstBlock());
        QTextBlockFormat format = head.blockFormat();
        format.setHeadingLevel(level);
        head.setBlockFormat(format);
    }
    return fragment_body_inner(copy.toHtml());
}

QString span_body_html(const QTextBlock& first, const QTextBlock& last) {
    bool styled = false;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const BlockStyle style = paragraph_style_of(block);
        if (style == BlockStyle::Quote || style == BlockStyle::Code) styled = true;
        if (block == last || styled) break;
    }
    if (!styled) return raw_span_html(first, last);
    QString html;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QString part = raw_span_html(block, block);
        const BlockStyle style = paragraph_style_of(block);
        if (style == BlockStyle::Quote) {
            html += QLatin1String("<blockquote>") + part + QLatin1String("</blockquote>");
        } else if (style == BlockStyle::Code) {
            const qsizetype gt = part.indexOf(QLatin1Char('>'));
            const qsizetype lt = part.lastIndexOf(QLatin1Char('<'));
            const QString inner = gt >= 0 && lt > gt ? part.mid(gt + 1, lt - gt - 1) : part;
            html += QLatin1String("<pre>") + inner + QLatin1String("</pre>");
        } else {
            html += part;
        }
        if (block == last) break;
    }
    return html;
}

QString new_image_manifest_items(const QString& package_path, const QVariantHash& images,
                                 const QVariantHash& types) {
    const qsizetype slash = package_path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : package_path.left(slash + 1);
    QStringList names = images.keys();
    std::sort(names.begin(), names.end());
    QString lines;
    int number = 0;
    for (const QString& name : names) {
        const QString href = !folder.isEmpty() && name.startsWith(folder) ? name.mid(folder.size()) : name;
        QString type = types.value(name).toString();
        if (type.isEmpty()) type = type_of(name);
        lines += fill(QStringLiteral("    <item id=\"img-inserted-%1\" href=\"%2\" media-type=\"%3\"/>\n"),
                      {QString::number(++number), href, type});
    }
    return lines;
}

QByteArray qdoc_to_epub(const QTextDocument& document) {
    const QVariantHash images = document.property(kPropEpubNewImages).toHash();
    const QVariantHash types = document.property(kPropEpubNewMime).toHash();
    const QByteArray original = document.property(kPropEpubOriginal).toByteArray();
    if (!original.isEmpty()) return rewrite_book(document, original, images, types);
    return new_book(document, images, types);
}

}  // namespace richtext
