// Interim stand-in (replaced by the recovery work).
#include "app/sessions/recovery/recovery_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace zun_app::recovery_store {

namespace {

QSet<QString>& live_ids() {
    static QSet<QString> ids;
    return ids;
}

bool is_uuid(const QString& id) { return !QUuid::fromString(id).isNull(); }

bool is_regular(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

}  // namespace

QString app_dir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/recovery");
}

QString project_dir(const QString& project_file) {
    return QFileInfo(project_file).absolutePath() + QStringLiteral("/recovery");
}

QString file_for(const QString& folder, const QString& id) { return folder + QLatin1Char('/') + id + QStringLiteral(".zunrec"); }

QString find(const QString& owner, const QString& id) {
    if (!is_uuid(id)) return {};
    if (!owner.isEmpty()) {
        const QString file = file_for(project_dir(owner), id);
        if (is_regular(file)) return file;
    }
    const QString file = file_for(app_dir(), id);
    return is_regular(file) ? file : QString();
}

QStringList orphans(const QString& folder, const QSet<QString>& known_ids) {
    QStringList out;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.zunrec")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString id = file.completeBaseName();
        if (!is_uuid(id) || known_ids.contains(id) || is_live(id)) continue;
        out.append(id);
    }
    return out;
}

void mark_live(const QString& id) { live_ids().insert(id); }
void unmark_live(const QString& id) { live_ids().remove(id); }
bool is_live(const QString& id) { return live_ids().contains(id); }

}  // namespace zun_app::recovery_store
