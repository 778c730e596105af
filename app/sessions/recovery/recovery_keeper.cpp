#include "app/sessions/recovery/recovery_keeper.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <utility>

#include "app/editor_tab/tab/document_tab.h"
#include "editor/recovery/recovery_record.h"

namespace zun_app {

namespace {

QString records_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/recovery");
}

}  // namespace

RecoveryKeeper::RecoveryKeeper(OwnerOf owner_of, KeepsUnsaved keeps_unsaved, QObject* parent)
    : QObject(parent), owner_of_(std::move(owner_of)), keeps_unsaved_(std::move(keeps_unsaved)) {}

void RecoveryKeeper::release(DocumentTab* tab, Release how) {
    if (tab == nullptr) return;
    if (how == Release::Delete) remove_record(tab);
    files_.remove(tab);
    disconnect(tab, nullptr, this, nullptr);
}

void RecoveryKeeper::discard(DocumentTab* tab) { remove_record(tab); }

bool RecoveryKeeper::flush(DocumentTab* tab, int base_wait_ms) {
    if (tab == nullptr) return false;
    RecoveryCapture capture = tab->capture_recovery();
    if (capture.status == RecoveryCapture::kNotYet) {
        tab->wait_for_recovery_base(base_wait_ms);
        capture = tab->capture_recovery();
        if (capture.status == RecoveryCapture::kNotYet) capture = tab->capture_recovery_without_base();
    }
    if (capture.status == RecoveryCapture::kNothingToKeep) {
        remove_record(tab);
        return true;
    }
    if (capture.status != RecoveryCapture::kReady || !keeps_unsaved(owner_of(tab))) return false;
    const QString folder = records_folder();
    if (!editor::recovery::prepare_folder(QFile::encodeName(folder).toStdString())) return false;
    const QString file = folder + QLatin1Char('/') + tab->recovery_id + QStringLiteral(".zunrec");
    if (!editor::recovery::write(QFile::encodeName(file).toStdString(), to_record(capture))) return false;
    remember(tab, file);
    return true;
}

void RecoveryKeeper::wait_for_writes() {}

QString RecoveryKeeper::file_of(const DocumentTab* tab) const { return files_.value(tab); }

void RecoveryKeeper::remember(DocumentTab* tab, const QString& file) {
    if (!files_.contains(tab)) {
        connect(tab, &QObject::destroyed, this, [this, tab] { files_.remove(tab); });
    }
    files_.insert(tab, file);
}

void RecoveryKeeper::remove_record(const DocumentTab* tab) {
    const QString file = files_.value(tab);
    if (!file.isEmpty()) QFile::remove(file);
    if (files_.contains(tab)) files_[tab].clear();
}

}  // namespace zun_app
