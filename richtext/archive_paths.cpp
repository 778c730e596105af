#include "richtext/archive_paths.h"

#include <QStringList>
#include <QUrl>

namespace richtext {
namespace {

QString folder_of(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

}  // namespace

QString resolve_archive_path(const QString& base, const QString& rel) {
    QString reference = rel;
    const qsizetype cut = reference.indexOf(QLatin1Char('#'));
    if (cut >= 0) reference.truncate(cut);
    const qsizetype query = reference.indexOf(QLatin1Char('?'));
    if (query >= 0) reference.truncate(query);
    reference = QUrl::fromPercentEncoding(reference.toUtf8());
    const QString joined = reference.startsWith(QLatin1Char('/')) ? reference.mid(1) : folder_of(base) + reference;
    QStringList parts;
    const QStringList segments = joined.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& segment = segments[i];
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (segment == QLatin1String(".") || (segment.isEmpty() && i + 1 < segments.size())) {
            continue;
        } else {
            parts.append(segment);
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString relative_archive_path(const QString& from, const QString& target) {
    const QStringList from_folders = folder_of(from).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList to = target.split(QLatin1Char('/'));
    qsizetype shared = 0;
    while (shared < from_folders.size() && shared + 1 < to.size() && from_folders[shared] == to[shared]) ++shared;
    QString reference;
    for (qsizetype i = shared; i < from_folders.size(); ++i) reference += QLatin1String("../");
    to = to.mid(shared);
    QStringList encoded;
    for (const QString& segment : to) encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return reference + encoded.join(QLatin1Char('/'));
}

}  // namespace richtext
