#include "app/sessions/recovery/recovery_keeper.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>

#include "app/editor_tab/tab/document_tab.h"
#include "app/sessions/recovery/recovery_store.h"

namespace zun_app {

namespace {

std::filesystem::path to_fs(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

bool write_one(const QString& path, const editor::recovery::Record& record, QString* reason) {
    std::string error;
    if (editor::recovery::write(to_fs(path), record, &error)) return true;
    if (reason != nullptr) *reason = QString::fromLocal8Bit(error.c_str());
    return false;
}

void remove_paths(const QStringList& paths, const QString& keep = QString()) {
    for (const QString& path : paths) {
        if (path != keep) QFile::remove(path);
    }
}

}  // namespace

RecoveryKeeper::RecoveryKeeper(OwnerOf owner_of, KeepsUnsaved keeps_unsaved, QObject* parent)
    : QObject(parent), owner_of_(std::move(owner_of)), keeps_unsaved_(std::move(keeps_unsaved)) {
    writer_.setMaxThreadCount(1);
    writer_.setObjectName(QStringLiteral("RecoveryWriter"));
}

RecoveryKeeper::~RecoveryKeeper() {
    writer_.waitForDone();
    for (const Entry& entry : std::as_const(entries_)) recovery_store::unmark_live(entry.id);
}

void RecoveryKeeper::watch(DocumentTab* tab) {
    if (tab == nullptr || entries_.contains(tab)) return;
    Entry entry;
    entry.id = tab->recovery_id;
    entry.timer = new QTimer(this);
    entry.timer->setSingleShot(true);
    entry.timer->setInterval(kPauseMs);
    // A coarse timer may fire 5 % late; the bound on unrecorded edits holds
    // to the millisecond.
    entry.timer->setTimerType(Qt::PreciseTimer);
    entry.files = std::make_shared<RecoveryFiles>();
    QTimer* timer = entry.timer;
    recovery_store::mark_live(entry.id);
    entries_.insert(tab, std::move(entry));

    connect(timer, &QTimer::timeout, this, [this, tab] { on_pause(tab); });
    connect(tab, &DocumentTab::contentChanged, timer, [this, tab] { note_change(tab); });
    connect(tab, &DocumentTab::dirtyChanged, timer, [this, tab, timer](bool dirty) {
        if (dirty) {
            note_change(tab);
            return;
        }
        timer->stop();
        on_pause(tab);
    });
    connect(tab, &QObject::destroyed, this, [this, tab] { forget(tab); });
}

// The timer fires 1500 ms after the last change, or sooner once the oldest
// change not yet captured is 1500 ms old: a stream of edits never spaced
// that far apart still reaches the disk.
void RecoveryKeeper::note_change(const DocumentTab* tab) {
    auto it = entries_.find(tab);
    if (it == entries_.end()) return;
    if (!it->unrecorded_since.isValid()) it->unrecorded_since.start();
    const qint64 left = kMaxUnrecordedMs - it->unrecorded_since.elapsed();
    it->timer->start(int(std::clamp<qint64>(left, 0, kPauseMs)));
}

void RecoveryKeeper::on_pause(DocumentTab* tab) {
    auto it = entries_.find(tab);
    if (it == entries_.end()) return;
    it->unrecorded_since.invalidate();
    RecoveryCapture capture = tab->capture_recovery();
    if (capture.status == RecoveryCapture::kReady) {
        const QString owner = owner_of(tab);
        if (!keeps_unsaved(owner)) return;
        resolve_target(*it, owner);
        queue_write(*it, to_record(capture));
    } else if (capture.status == RecoveryCapture::kNothingToKeep || capture.status == RecoveryCapture::kTooLarge) {
        queue_remove_all(*it);
    }
}

void RecoveryKeeper::resolve_target(Entry& entry, const QString& owner) {
    if (!entry.file.isEmpty() && entry.owner == owner) return;
    const QString folder = recovery_store::writable_dir_for(owner);
    entry.file = folder.isEmpty() ? QString() : recovery_store::file_for(folder, entry.id);
    entry.owner = owner;
}

QString RecoveryKeeper::fallback_for(const Entry& entry) const {
    return recovery_store::file_for(recovery_store::app_dir(), entry.id);
}

void RecoveryKeeper::queue_write(const Entry& entry, editor::recovery::Record record) {
    auto job_record = std::make_shared<const editor::recovery::Record>(std::move(record));
    {
        std::lock_guard<std::mutex> hold(entry.files->mutex);
        ++entry.files->writes_pending;
    }
    writer_.start([files = entry.files, target = entry.file, fallback = fallback_for(entry), job_record] {
        QString reason;
        if (!write_record(*files, target, fallback, *job_record, &reason)) {
            qWarning("RecoveryKeeper: could not write a recovery file (%s)", qUtf8Printable(reason));
        }
        std::lock_guard<std::mutex> hold(files->mutex);
        --files->writes_pending;
    });
}

// A job that is to write a record counts as one: its file would otherwise
// stay behind the released tab.
bool RecoveryKeeper::has_record_or_write(RecoveryFiles& files) {
    std::lock_guard<std::mutex> hold(files.mutex);
    return !files.all.isEmpty() || files.writes_pending > 0;
}

void RecoveryKeeper::queue_remove_all(const Entry& entry) {
    writer_.start([files = entry.files] { remove_all(*files); });
}

bool RecoveryKeeper::write_record(RecoveryFiles& files, const QString& target, const QString& fallback,
                                  const editor::recovery::Record& record, QString* reason) {
    QString written;
    if (!target.isEmpty()) {
        if (write_one(target, record, reason)) {
            written = target;
        } else if (fallback == target) {
            return false;
        }
    } else if (fallback.isEmpty()) {
        if (reason != nullptr) *reason = QStringLiteral("no folder can take records");
        return false;
    }
    if (written.isEmpty() && !fallback.isEmpty()) {
        std::string error;
        const QString folder = QFileInfo(fallback).absolutePath();
        if (!editor::recovery::prepare_folder(to_fs(folder), &error)) {
            if (reason != nullptr) *reason = QString::fromLocal8Bit(error.c_str());
            return false;
        }
        if (!write_one(fallback, record, reason)) return false;
        written = fallback;
    }
    if (written.isEmpty()) return false;
    QStringList old;
    {
        std::lock_guard<std::mutex> hold(files.mutex);
        old = std::exchange(files.all, QStringList{written});
        files.current = written;
    }
    remove_paths(old, written);
    return true;
}

void RecoveryKeeper::remove_all(RecoveryFiles& files) {
    QStringList old;
    {
        std::lock_guard<std::mutex> hold(files.mutex);
        old = std::exchange(files.all, QStringList{});
        files.current.clear();
    }
    remove_paths(old);
}

void RecoveryKeeper::release(DocumentTab* tab, Release how) {
    auto it = entries_.find(tab);
    if (it == entries_.end()) return;
    disconnect(tab, nullptr, this, nullptr);
    if (how == Release::Delete && has_record_or_write(*it->files)) queue_remove_all(*it);
    forget(tab);
}

void RecoveryKeeper::forget(const DocumentTab* tab) {
    auto it = entries_.find(tab);
    if (it == entries_.end()) return;
    delete it->timer;
    recovery_store::unmark_live(it->id);
    entries_.erase(it);
}

void RecoveryKeeper::discard(DocumentTab* tab) {
    auto it = entries_.find(tab);
    if (it == entries_.end()) return;
    it->timer->stop();
    it->unrecorded_since.invalidate();
    queue_remove_all(*it);
}

bool RecoveryKeeper::flush(DocumentTab* tab, int base_wait_ms) {
    auto it = entries_.find(tab);
    if (it == entries_.end()) return false;
    RecoveryCapture capture = tab->capture_recovery();
    if (capture.status == RecoveryCapture::kNotYet) {
        tab->wait_for_recovery_base(base_wait_ms);
        capture = tab->capture_recovery();
        if (capture.status == RecoveryCapture::kNotYet) capture = tab->capture_recovery_without_base();
    }
    it = entries_.find(tab);  // the waits above may run no events, but stay safe
    if (it == entries_.end()) return false;
    it->timer->stop();
    it->unrecorded_since.invalidate();
    writer_.waitForDone();
    if (capture.status == RecoveryCapture::kReady) {
        const QString owner = owner_of(tab);
        if (!keeps_unsaved(owner)) return false;
        resolve_target(*it, owner);
        QString reason;
        if (write_record(*it->files, it->file, fallback_for(*it), to_record(capture), &reason)) return true;
        qWarning("RecoveryKeeper: could not write a recovery file (%s)", qUtf8Printable(reason));
        return false;
    }
    if (capture.status == RecoveryCapture::kNothingToKeep) {
        remove_all(*it->files);
        return true;
    }
    // No record holds the edits: the stale one goes, and only the user's
    // answer can keep them.
    if (capture.status == RecoveryCapture::kTooLarge) remove_all(*it->files);
    return false;
}

void RecoveryKeeper::adopt(DocumentTab* tab, const QString& path) {
    if (tab == nullptr) return;
    watch(tab);
    auto it = entries_.find(tab);
    if (it->id != tab->recovery_id) {
        recovery_store::unmark_live(it->id);
        it->id = tab->recovery_id;
        recovery_store::mark_live(it->id);
    }
    writer_.waitForDone();
    {
        std::lock_guard<std::mutex> hold(it->files->mutex);
        if (!it->files->all.contains(path)) it->files->all.append(path);
        it->files->current = path;
    }
    it->file = path;
    it->owner = owner_of(tab);
}

void RecoveryKeeper::wait_for_writes() { writer_.waitForDone(); }

QString RecoveryKeeper::file_of(const DocumentTab* tab) const {
    const auto it = entries_.constFind(tab);
    if (it == entries_.constEnd()) return {};
    std::lock_guard<std::mutex> hold(it->files->mutex);
    return it->files->current;
}

}  // namespace zun_app
