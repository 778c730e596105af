#include "app/format_views/rich/paper/picture_files.h"

#include <QFileInfo>
#include <QUrl>

namespace zun_app {

QString picture_mime_for_suffix(const QString& suffix) {
    if (suffix == QLatin1String("png")) return QStringLiteral("image/png");
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (suffix == QLatin1String("webp")) return QStringLiteral("image/webp");
    if (suffix == QLatin1String("svg")) return QStringLiteral("image/svg+xml");
    if (suffix == QLatin1String("gif")) return QStringLiteral("image/gif");
    return {};
}

QString picture_mime_for_path(const QString& path) {
    return picture_mime_for_suffix(QFileInfo(path).suffix().toLower());
}

bool is_picture_file(const QUrl& url) {
    return url.isLocalFile() && !picture_mime_for_path(url.toLocalFile()).isEmpty();
}

}  // namespace zun_app
