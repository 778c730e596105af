// Restoring the session of a window: the recorded tabs of every owner come
// back one per turn of the event loop, the last active one (or a tab the
// user opened meanwhile) ends up in front, and the records learn what
// changed. Tabs also come back from recovery records: those a session names,
// the orphan records no session names, and the one held back because it
// crashed the program before (session_restorer.cpp, recovered_tabs.cpp).
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include "app/sessions/session/session_types.h"

class QWidget;

namespace zun_app {

class DocumentTab;
class OpenProjects;
class OpenRoad;
class ProjectTreePanel;
class QuarantineNotices;
class RecoveryKeeper;
class SessionRecorder;
class TabHost;
class WebPreviewHost;
class WorkspaceHost;

class SessionRestorer : public QObject {
    Q_OBJECT

public:
    // A recovery-record folder to look for orphans in once the queue is empty.
    struct OrphanScan {
        QString folder;
        QSet<QString> named_ids;
        QString owner;
    };

    struct Parts {
        TabHost& host;
        OpenRoad& road;
        QuarantineNotices& notices;
        SessionRecorder& recorder;
        RecoveryKeeper& keeper;
        const OpenProjects& projects;
        ProjectTreePanel* folders;
        WebPreviewHost* previews;
        WorkspaceHost& workspace;
    };
    explicit SessionRestorer(const Parts& parts, QObject* parent = nullptr);

    // The start-up restore: queues every owner's recorded tabs and starts a pass.
    void restore_session_tabs();
    // Queues the recorded tabs of a project just opened; a running pass takes
    // them over, otherwise a new pass starts.
    void append_project_restore(const QString& project_file, bool pass_running);
    // Withdraws a closing project's waiting tabs.
    void drop_restore_of(const QString& project_file);
    // During a pass, keeps a tab the user opened in front.
    void keep_in_front(QWidget* widget);
    // One step of a pass: reopens at most one queued tab.
    void restore_next_tab();
    // Removes the files the open road refused during the pass from the records.
    void drop_quarantine_skips();
    // What of a loaded record this window can reopen.
    session::SessionState restorable(const QString& owner, const session::SessionState& state) const;
    const QList<session::QueuedTab>& restore_queue() const { return restore_queue_; }
    // The projects road sets this for a project opened before the start-up restore.
    void set_startup_project(const QString& project_file) { startup_project_ = project_file; }
    const QString& startup_project() const { return startup_project_; }

    // Recovered tabs (recovered_tabs.cpp) ---
    // Queues the usable orphan records of the pending scans.
    void queue_orphans();
    // Reopens a queued tab from its record file; the tab that shows the
    // document, or null. Every refusal leaves the record file on disk.
    DocumentTab* restore_recovered_tab(const session::QueuedTab& queued, const QString& record_file);
    // The quarantine banner's Restore Anyway: restores the held recovery.
    void on_restore_anyway();
    const QString& held_recovery_file() const { return held_recovery_file_; }

signals:
    // The end of every restore pass, also of one with nothing to restore.
    void sessionRestoreFinished();

private:
    void finish_restore_pass();
    void open_restored_tab(const session::QueuedTab& entry);
    // A step's tab becomes current, and the next step's replaces it a turn
    // later: while more steps follow, the page in front does not paint until
    // another takes its place (it is hidden by then) or the pass ends. The
    // page in front still paints every kProgressPaintMs, so a long pass shows
    // its progress.
    void hold_paint_of_front(bool more_steps);
    void release_held_page();

    TabHost& host_;
    OpenRoad& road_;
    QuarantineNotices& notices_;
    SessionRecorder& recorder_;
    RecoveryKeeper& keeper_;
    const OpenProjects& projects_;
    ProjectTreePanel* folders_;
    WebPreviewHost* previews_;
    WorkspaceHost& workspace_;

    QList<session::QueuedTab> restore_queue_;
    QString restore_active_key_;
    QPointer<QWidget> restore_pin_;
    bool kept_in_front_ = false;
    QPointer<QWidget> held_page_;
    QElapsedTimer since_front_painted_;
    // The next step. A timer of zero delay, not a posted call: timers take
    // turns, so the window's other timers (and its input) run between any
    // two steps; posted calls can run two steps before a timer's turn.
    QTimer step_timer_;
    QList<OrphanScan> orphan_scans_;
    QHash<QString, QString> orphan_record_files_;
    QString startup_project_;
    session::QueuedTab held_recovery_tab_;
    QString held_recovery_file_;
};

}  // namespace zun_app
