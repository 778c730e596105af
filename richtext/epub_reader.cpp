#include "richtext/epub_reader.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <optional>

#include "richtext/archive_paths.h"
#include "richtext/zip_archive.h"

namespace richtext {
namespace {

// The archive's entries by path, the later of two with one path winning;
// an entry is inflated only when read.
class EntryTable {
public:
    explicit EntryTable(const ZipReader& reader) : reader_(reader) {
        for (qsizetype i = 0; i < reader.names().size(); ++i) by_path_.insert(reader.names()[i], i);
    }
    bool contains(const QString& path) const { return by_path_.contains(path); }
    std::optional<QByteArray> read(const QString& path) const {
        auto it = by_path_.constFind(path);
        if (it == by_path_.constEnd()) return std::nullopt;
        return reader_.read(it.value());
    }

private:
    const ZipReader& reader_;
    QHash<QString, qsizetype> by_path_;
};

QString package_path_of(const QByteArray& container) {
    QXmlStreamReader xml(container);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() != QLatin1String("rootfile")) continue;
        const QString path = xml.attributes().value(QLatin1String("full-path")).toString();
        if (!path.isEmpty()) return path;
    }
    return {};
}

struct Manifest {
    QStringList ids;  // first appearance order
    QHash<QString, QString> hrefs;
    QHash<QString, QString> types;
    QStringList spine;
};

Manifest manifest_of(const QByteArray& package) {
    Manifest manifest;
    QXmlStreamReader xml(package);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("itemref")) {
            manifest.spine.append(attributes.value(QLatin1String("idref")).toString());
        } else if (xml.name() == QLatin1String("item")) {
            const QString id = attributes.value(QLatin1String("id")).toString();
            if (!manifest.hrefs.contains(id)) manifest.ids.append(id);
            manifest.hrefs.insert(id, attributes.value(QLatin1String("href")).toString());
            manifest.types.insert(id, attributes.value(QLatin1String("media-type")).toString());
        }
    }
    return manifest;
}

QByteArray metadata_of(const QByteArray& package) {
    const qsizetype start = package.indexOf("<metadata");
    if (start < 0) return {};
    const QByteArray close("</metadata>");
    const qsizetype end = package.indexOf(close, start);
    if (end < 0) return {};
    return package.mid(start, end + close.size() - start);
}

QString body_of(const QString& text) {
    const qsizetype open = find_body_open(text);
    if (open < 0) return text;
    const qsizetype gt = text.indexOf(QLatin1Char('>'), open);
    if (gt < 0) return text;
    const qsizetype close = text.lastIndexOf(QLatin1String("</body>"));
    return close > gt ? text.mid(gt + 1, close - gt - 1) : text.mid(gt + 1);
}

struct ImageIndex {
    QSet<QString> paths;
    QHash<QString, QString> by_file_name;  // the first image of each file name
};

// Every src="…" or src='…' of `body` that names one of the images, resolved
// against the chapter's folder (or, written as a bare file name, an image of
// that file name in any folder), becomes "epub:" and the image's path. One
// pass over the body.
QString with_image_sources(const QString& body, const QString& chapter_path, const ImageIndex& images) {
    if (images.paths.isEmpty()) return body;
    QString result;
    qsizetype done = 0;
    qsizetype at = 0;
    const QLatin1String src("src=");
    while ((at = body.indexOf(src, at)) >= 0) {
        const qsizetype quote = at + src.size();
        at = quote;
        if (quote >= body.size()) break;
        const QChar mark = body[quote];
        if (mark != QLatin1Char('"') && mark != QLatin1Char('\'')) continue;
        const qsizetype end = body.indexOf(mark, quote + 1);
        if (end < 0) break;
        const QString value = body.mid(quote + 1, end - quote - 1);
        at = end + 1;
        if (value.isEmpty() || value.contains(QLatin1Char(':'))) continue;  // data:, http:, epub: …
        QString target = resolve_archive_path(chapter_path, value);
        if (!images.paths.contains(target)) {
            target = value.contains(QLatin1Char('/')) ? QString() : images.by_file_name.value(value);
            if (target.isEmpty()) continue;
        }
        result += QStringView(body).mid(done, quote + 1 - done);
        result += QLatin1String("epub:");
        result += target;
        done = end;
    }
    if (done == 0) return body;
    result += QStringView(body).mid(done);
    return result;
}

}  // namespace

qsizetype find_body_open(const QString& html) {
    const QLatin1String tag("<body");
    qsizetype from = 0;
    while (true) {
        const qsizetype at = html.indexOf(tag, from);
        if (at < 0 || at + tag.size() >= html.size()) return -1;
        const QChar next = html[at + tag.size()];
        if (next.isSpace() || next == QLatin1Char('/') || next == QLatin1Char('>')) return at;
        from = at + tag.size();
    }
}

EpubParsed epub_to_html(const QByteArray& archive) {
    EpubParsed parsed;
    const ZipReader reader(archive);
    if (!reader.ok()) return parsed;
    const EntryTable entries(reader);

    const std::optional<QByteArray> container = entries.read(QStringLiteral("META-INF/container.xml"));
    if (!container) return parsed;
    const QString package_path = package_path_of(*container);
    if (package_path.isEmpty()) return parsed;
    const std::optional<QByteArray> package = entries.read(package_path);
    if (!package) return parsed;
    parsed.package_path = package_path.toUtf8();
    parsed.metadata = metadata_of(*package);

    const Manifest manifest = manifest_of(*package);
    ImageIndex images;
    for (const QString& id : manifest.ids) {
        const QString type = manifest.types.value(id);
        if (!type.startsWith(QLatin1String("image/"))) continue;
        const QString path = resolve_archive_path(package_path, manifest.hrefs.value(id));
        if (images.paths.contains(path)) continue;
        std::optional<QByteArray> bytes = entries.read(path);
        if (!bytes) continue;
        images.paths.insert(path);
        const QString file_name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!images.by_file_name.contains(file_name)) images.by_file_name.insert(file_name, path);
        parsed.images.append({path, std::move(*bytes), type});
    }

    QSet<QString> taken;
    for (const QString& id : manifest.spine) {
        const QString href = manifest.hrefs.value(id);
        if (href.isEmpty()) continue;
        const QString path = resolve_archive_path(package_path, href);
        if (taken.contains(path) || !entries.contains(path)) continue;
        taken.insert(path);
        const std::optional<QByteArray> bytes = entries.read(path);
        if (!bytes) continue;
        parsed.chapter_paths.append(path);
        // Kept as UTF-8, half the size of the text's QString, and squeezed:
        // the conversion reserves three bytes for every character.
        QByteArray body = with_image_sources(body_of(QString::fromUtf8(*bytes)), path, images).toUtf8();
        body.squeeze();
        parsed.chapter_bodies.append(std::move(body));
    }
    if (parsed.chapter_paths.isEmpty()) parsed.package_path.clear();
    return parsed;
}

}  // namespace richtext
