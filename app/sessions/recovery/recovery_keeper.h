// Keeps the unsaved text of open tabs in recovery records, so that a crash
// loses nothing.
//
// Interim stand-in (replaced by the recovery work): it watches no tab and
// has no writer thread. Records are written only by flush, on the calling
// thread, into the application's "recovery" folder whatever the owner, and
// deleted by release with Delete and by discard; wait_for_writes has nothing
// to wait for.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace zun_app {

class DocumentTab;

class RecoveryKeeper : public QObject {
    Q_OBJECT

public:
    // The owner of a tab (a project root, or empty), and whether an owner
    // keeps unsaved changes across restarts.
    using OwnerOf = std::function<QString(const DocumentTab*)>;
    using KeepsUnsaved = std::function<bool(const QString& owner)>;

    // How a tab is let go: its record stays on disk for the next start, or
    // is deleted.
    enum class Release { Keep = 0, Delete = 1 };

    // How long flush lets a tab compute its base fingerprint.
    static constexpr int kBaseWaitMs = 5000;

    RecoveryKeeper(OwnerOf owner_of, KeepsUnsaved keeps_unsaved, QObject* parent = nullptr);

    // Stops keeping the tab; with Delete its record goes too.
    void release(DocumentTab* tab, Release how);
    // Deletes the tab's record but goes on keeping the tab.
    void discard(DocumentTab* tab);
    // Captures the tab's unsaved edits and writes them now: true when a
    // record holds them or there is nothing to keep. A base fingerprint
    // still being computed is waited for up to `base_wait_ms`, then the
    // record is written without it.
    bool flush(DocumentTab* tab, int base_wait_ms = kBaseWaitMs);
    // Blocks until every queued write and deletion has run.
    void wait_for_writes();
    // The tab's current record file; empty when it has none.
    QString file_of(const DocumentTab* tab) const;

    QString owner_of(const DocumentTab* tab) const { return owner_of_ ? owner_of_(tab) : QString(); }
    bool keeps_unsaved(const QString& owner) const { return keeps_unsaved_ && keeps_unsaved_(owner); }

private:
    void remember(DocumentTab* tab, const QString& file);
    void remove_record(const DocumentTab* tab);

    OwnerOf owner_of_;
    KeepsUnsaved keeps_unsaved_;
    QHash<const DocumentTab*, QString> files_;
};

}  // namespace zun_app
