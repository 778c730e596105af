#include "app/sessions/recovery/recovery_keeper.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

#include "app/editor_tab/tab/document_tab.h"
#include "app/sessions/recovery/recovery_store.h"

namespace zun_app {

RecoveryKeeper::RecoveryKeeper(OwnerOf owner_of, KeepsUnsaved keeps_unsaved, QObject* parent)
    : QObject(parent), owner_of_(std::move(owner_of)), keeps_unsaved_(std::move(keeps_unsaved)) {}

void RecoveryKeeper::discard(DocumentTab* tab) { release(tab, Release::Delete); }

QString RecoveryKeeper::file_of(const DocumentTab* tab) const { return files_.value(tab); }

void RecoveryKeeper::adopt(DocumentTab* tab, const QString& record_file) {
    if (tab == nullptr) return;
    files_.insert(tab, record_file);
    recovery_store::mark_live(QFileInfo(record_file).completeBaseName());
    connect(tab, &QObject::destroyed, this, [this, tab] {
        const QString file = files_.take(tab);
        if (!file.isEmpty()) recovery_store::unmark_live(QFileInfo(file).completeBaseName());
    });
}

void RecoveryKeeper::release(DocumentTab* tab, Release how) {
    const QString file = files_.take(tab);
    if (file.isEmpty()) return;
    recovery_store::unmark_live(QFileInfo(file).completeBaseName());
    if (how == Release::Delete) QFile::remove(file);
}

}  // namespace zun_app
