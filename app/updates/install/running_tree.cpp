#include "app/updates/install/running_tree.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/updates/install/update_settings.h"

namespace zun_app::updates {

namespace {

constexpr qint64 kMarkerLimit = 64 * 1024;

bool is_shared_system_folder(const QString& root) {
    return root == u"/" || root == u"/usr" || root == u"/usr/local" || root == u"/opt";
}

}  // namespace

std::optional<TreeMarker> read_tree_marker(const QString& root) {
    const QString path = root + QStringLiteral("/Resources/zun-tree.json");
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (st.st_size > kMarkerLimit) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMarkerLimit));
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(u"id").isString() || !object.value(u"version").isString()) return std::nullopt;
    TreeMarker marker{object.value(u"id").toString(), object.value(u"version").toString()};
    if (marker.id.isEmpty() || marker.version.isEmpty()) return std::nullopt;
    return marker;
}

std::optional<RunningTree> running_tree(const QString& executable) {
    const QFileInfo program(executable);
    const QDir bin = program.absoluteDir();
    if (bin.dirName() != u"bin") return std::nullopt;
    const QString root = QFileInfo(bin.absolutePath() + QStringLiteral("/..")).canonicalFilePath();
    if (root.isEmpty() || is_shared_system_folder(root)) return std::nullopt;
    std::optional<TreeMarker> marker = read_tree_marker(root);
    if (!marker || marker->id != this_tree_id()) return std::nullopt;
    return RunningTree{root, *marker};
}

}  // namespace zun_app::updates
