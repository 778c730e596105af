#include "app/sessions/recovery/recovery_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "app/projects/project/project_paths.h"
#include "app/projects/services/zun_gitignore.h"
#include "editor/recovery/recovery_record.h"

namespace zun_app::recovery_store {

namespace {

constexpr char kExtension[] = ".zunrec";
constexpr char kLockName[] = ".records.lock";

QSet<QString>& live_ids() {
    static QSet<QString> ids;
    return ids;
}

bool is_uuid(const QString& id) { return !QUuid::fromString(id).isNull(); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

void log_recovery(const QString& message) { qWarning("recovery: %s", qUtf8Printable(message)); }

// The modification time of an existing file, in nanoseconds.
int64_t mtime_ns(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool make_records_folder(const QString& folder) {
    return editor::recovery::prepare_folder(QFile::encodeName(folder).toStdString());
}

}  // namespace

QString app_dir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/recovery");
}

QString project_dir(const QString& owner) { return QFileInfo(owner).absolutePath() + QStringLiteral("/recovery"); }

QString file_for(const QString& folder, const QString& id) {
    return folder + QLatin1Char('/') + id + QLatin1String(kExtension);
}

bool usable_record(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        log_recovery(QStringLiteral("%1 is not a regular file; left as it is").arg(native(path)));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        log_recovery(QStringLiteral("%1 belongs to user %2, not to this user; left as it is")
                         .arg(native(path))
                         .arg(st.st_uid));
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        log_recovery(QStringLiteral("%1 can be written by other users; left as it is").arg(native(path)));
        return false;
    }
    return true;
}

QString find(const QString& owner, const QString& id) {
    if (!is_uuid(id)) return {};
    const QString in_project = owner.isEmpty() ? QString() : file_for(project_dir(owner), id);
    const QString in_app = file_for(app_dir(), id);
    const bool project_ok = !in_project.isEmpty() && usable_record(in_project);
    const bool app_ok = usable_record(in_app);
    if (project_ok && app_ok) {
        // A write that fell back to the application folder leaves the
        // project's copy behind when it cannot be deleted: the newer wins.
        const bool app_newer = mtime_ns(in_app) > mtime_ns(in_project);
        const QString taken = app_newer ? in_app : in_project;
        const QString other = app_newer ? in_project : in_app;
        log_recovery(QStringLiteral("%1 is older than %2; left as it is").arg(native(other), native(taken)));
        return taken;
    }
    if (project_ok) return in_project;
    return app_ok ? in_app : QString();
}

QString writable_dir_for(const QString& owner) {
    if (!owner.isEmpty()) {
        const QString folder = project_dir(owner);
        if (project::ensure_own_directory(owner) && make_records_folder(folder) &&
            ensure_zun_gitignore(QFileInfo(owner).absolutePath())) {
            return folder;
        }
    }
    const QString app = app_dir();
    return make_records_folder(app) ? app : QString();
}

QStringList orphans(const QString& folder, const QSet<QString>& known) {
    QStringList result;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + QLatin1String(kExtension)}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString id = name.left(name.size() - qsizetype(sizeof(kExtension) - 1));
        if (!is_uuid(id) || known.contains(id) || is_live(id)) continue;
        if (!usable_record(dir.filePath(name))) continue;
        result.append(id);
    }
    return result;
}

void mark_live(const QString& id) { live_ids().insert(id); }
void unmark_live(const QString& id) { live_ids().remove(id); }
bool is_live(const QString& id) { return live_ids().contains(id); }

bool hold_records_lock() {
    static std::optional<bool> held;
    static std::unique_ptr<QLockFile> lock;
    if (held) return *held;
    const QString folder = app_dir();
    if (!make_records_folder(folder)) {
        log_recovery(QStringLiteral("%1 cannot be made; no orphan records are offered and no sessions are recorded")
                         .arg(native(folder)));
        held = false;
        return false;
    }
    lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + QLatin1String(kLockName));
    // A live holder keeps the lock however long it runs; a dead one's is
    // taken over.
    lock->setStaleLockTime(0);
    held = lock->tryLock(0);
    if (*held) {
        // Given up with the application object, before its folders may go.
        qAddPostRoutine([] { lock.reset(); });
    } else {
        qint64 pid = 0;
        QString host;
        QString app;
        const QString who = lock->getLockInfo(&pid, &host, &app) ? QStringLiteral("process %1").arg(pid)
                                                                 : QStringLiteral("an unknown holder");
        log_recovery(QStringLiteral("the records in %1 are held by %2; this process offers no orphan records and "
                                    "records no sessions")
                         .arg(native(folder), who));
        lock.reset();
    }
    return *held;
}

}  // namespace zun_app::recovery_store
