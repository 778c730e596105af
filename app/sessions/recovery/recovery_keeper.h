// Keeps the unsaved edits of every document tab of one window in a recovery
// record on disk, so that a crash or a quit loses nothing.
//
// Captures run on the GUI thread (only it reads a document) when a tab has
// paused for 1500 ms, and at the latest when its oldest unrecorded change is
// 1500 ms old, so continuous typing reaches the disk too. Writing and
// deleting record files runs on one writer thread per keeper, one job after
// another in the order queued.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>

#include "editor/recovery/recovery_record.h"

class QTimer;

namespace zun_app {

class DocumentTab;

// The record paths of one tab, shared by its entry and by its queued jobs so
// that a job may outlive the tab.
struct RecoveryFiles {
    std::mutex mutex;
    // The record as last written or adopted; empty when none.
    QString current;
    // Every record path written or adopted and not deleted yet.
    QStringList all;
    // Write jobs queued and not finished; counted on the GUI thread as
    // queued, under the mutex as each ends.
    int writes_pending = 0;
};

class RecoveryKeeper : public QObject {
    Q_OBJECT

public:
    // Unscoped, so that both RecoveryKeeper::Keep and
    // RecoveryKeeper::Release::Keep name a value.
    enum Release : int {
        Keep = 0,    // stop watching; the record stays for the next start
        Delete = 1,  // stop watching and delete the record
    };

    // The owner of a tab (a project file path, or empty), and whether an
    // owner keeps unsaved edits in records.
    using OwnerOf = std::function<QString(const DocumentTab*)>;
    using KeepsUnsaved = std::function<bool(const QString& owner)>;

    static constexpr int kPauseMs = 1500;
    static constexpr int kMaxUnrecordedMs = 1500;
    static constexpr int kBaseWaitMs = 5000;

    RecoveryKeeper(OwnerOf owner_of, KeepsUnsaved keeps_unsaved, QObject* parent = nullptr);
    // Waits for the writer; record files stay on disk.
    ~RecoveryKeeper() override;

    // Starts keeping `tab`; a null or watched tab is ignored.
    void watch(DocumentTab* tab);
    // Watches `tab` and makes the existing record at `path` its record.
    void adopt(DocumentTab* tab, const QString& path);
    // Stops keeping `tab`; Delete removes its record files on the writer,
    // after the jobs queued before. A tab with no record and no write on
    // the way queues nothing.
    void release(DocumentTab* tab, Release how);
    // Removes `tab`'s record files on the writer and goes on watching it.
    void discard(DocumentTab* tab);
    // Captures and writes `tab`'s record now, on this thread: true when a
    // record holds its unsaved edits or there is nothing to keep; false for
    // edits too large for a record (whose stale record is deleted). A base
    // fingerprint still being computed is waited for up to `base_wait_ms`
    // (callers flushing many tabs share one deadline this way).
    bool flush(DocumentTab* tab, int base_wait_ms = kBaseWaitMs);
    // Blocks until every queued job has run.
    void wait_for_writes();
    // The tab's current record path; empty when not watched or none.
    QString file_of(const DocumentTab* tab) const;
    // The capture after a pause: writes, deletes or leaves the record.
    void on_pause(DocumentTab* tab);

    bool watching(const DocumentTab* tab) const { return entries_.contains(tab); }
    QString owner_of(const DocumentTab* tab) const { return owner_of_ ? owner_of_(tab) : QString(); }
    bool keeps_unsaved(const QString& owner) const { return keeps_unsaved_ && keeps_unsaved_(owner); }

    // Writes `record` to `target`, else to `fallback` (its folder made
    // first); on success the written path is the tab's only record and the
    // older ones are deleted. False, leaving everything as it was, when
    // neither could be written; `reason` then says why.
    static bool write_record(RecoveryFiles& files, const QString& target, const QString& fallback,
                             const editor::recovery::Record& record, QString* reason = nullptr);
    // Deletes every record path of the tab, ignoring errors.
    static void remove_all(RecoveryFiles& files);

private:
    struct Entry {
        QString id;
        QString file;   // the target of the next write; empty until resolved
        QString owner;  // the owner `file` was resolved for
        QTimer* timer = nullptr;
        std::shared_ptr<RecoveryFiles> files;
        QElapsedTimer unrecorded_since;  // invalid while every change is captured
    };

    void note_change(const DocumentTab* tab);
    void forget(const DocumentTab* tab);
    void resolve_target(Entry& entry, const QString& owner);
    QString fallback_for(const Entry& entry) const;
    void queue_write(const Entry& entry, editor::recovery::Record record);
    void queue_remove_all(const Entry& entry);
    static bool has_record_or_write(RecoveryFiles& files);

    OwnerOf owner_of_;
    KeepsUnsaved keeps_unsaved_;
    QHash<const DocumentTab*, Entry> entries_;
    QThreadPool writer_;
};

}  // namespace zun_app
