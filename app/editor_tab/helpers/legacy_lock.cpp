#include "app/editor_tab/helpers/legacy_lock.h"

#include <QFileInfo>
#include <QLockFile>

namespace zun_app::legacy_lock {

QString lock_path_for(const QString& document_path) {
    const QFileInfo document(document_path);
    return document.absolutePath() + QStringLiteral("/.") + document.fileName() + QStringLiteral(".editor.lock");
}

void remove_if_stale(const QString& document_path) {
    const QString lock_path = lock_path_for(document_path);
    if (!QFileInfo::exists(lock_path)) return;
    QLockFile lock(lock_path);
    // Stale only when its process is gone: age never makes it so.
    lock.setStaleLockTime(0);
    // Taking a stale lock removes the old file; releasing ours deletes it.
    if (lock.tryLock(0)) lock.unlock();
}

}  // namespace zun_app::legacy_lock
