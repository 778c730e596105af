// Recording a window's tab strip into per-owner session records: one record
// per open project and one global record, written only when they changed and
// only by the window that keeps the session, once its start-up restore has
// begun and outside restore passes.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/sessions/session/record_cache.h"
#include "app/sessions/session/session_types.h"

namespace zun_app {

class OpenProjects;
class ProjectTreePanel;
class RecoveryKeeper;
class TabHost;
class UnsavedPolicy;

class SessionRecorder : public QObject {
    Q_OBJECT

public:
    SessionRecorder(TabHost& host, const RecoveryKeeper& keeper, const UnsavedPolicy& policy,
                    const OpenProjects& projects, ProjectTreePanel* folders, QObject* parent = nullptr);

    // Makes this the recorder that keeps the session, when no window of the
    // process has claimed it yet; later calls do nothing.
    void set_session_owner();
    bool session_owner() const { return session_owner_; }
    // Lets the next set_session_owner claim the session again (tests only).
    static void release_session_claim_for_tests();
    // "settings/session/restoreTabs": every tab comes back, not only those
    // with unsaved text.
    static bool restore_tabs_setting();

    // The open projects' files in opening order, then "" for the global owner.
    QStringList session_owners() const;
    // The same without the global owner.
    QStringList open_project_files() const;
    // The owner of a path or tab key: "" for an empty or "recovery:" key,
    // else the open project whose folders hold the path.
    QString session_owner_of(const QString& path_or_key) const;
    session::Target target_of(const QString& owner) const;

    // Records the strip into the owners' records (only the session owner,
    // after the start-up restore began, outside passes and suspensions).
    void persist_session_tabs();
    // The tabs worth recording, in strip order; `active_key` gets the current
    // tab's key when it is recorded.
    QList<session::StripTab> recordable_strip(QString* active_key, bool recovery_only) const;
    QString recorded_active_root(const QString& project_file) const;
    // A project's record as stored (paths as the project file spells them)
    // and as held in the window (paths as opened).
    session::SessionState as_written(const QString& owner, const session::SessionState& state) const;
    session::SessionState as_held(const QString& owner, const session::SessionState& state) const;
    // The paths with each one's spelling in the project records added.
    QStringList with_recorded_spellings(const QStringList& paths) const;
    void add_open_tabs_to_record(const QString& owner, const QList<session::StripTab>& strip,
                                 const QString& active_key);
    void record_tabs_opened_meanwhile(const QStringList& owners, bool with_active);
    // Removes a file from the records of all open projects (not the global one).
    void drop_from_session(const QString& path);
    // Removes `paths` from the record of `owner`.
    void drop_tabs_of(const QString& owner, const QStringList& paths);
    // Set by the projects road while it closes or creates a project.
    void set_persist_suspended(bool suspended) { persist_suspended_ = suspended; }

    // What a restore pass tells the recorder ---
    // The start-up restore began and a pass runs; a pass ended.
    void begin_restore_pass();
    void end_restore_pass() { restoring_ = false; }
    bool restore_started() const { return restore_started_; }
    bool restoring() const { return restoring_; }
    // The key of an owner's last active tab, and its project's active root.
    void note_active_key(const QString& owner, const QString& key) { active_keys_.insert(owner, key); }
    void note_active_root(const QString& owner, const QString& root) { active_roots_.insert(owner, root); }
    QString active_root_of(const QString& owner) const { return active_roots_.value(owner); }
    // The active root the window chose itself (a close took the active one
    // away): never recorded as a project's choice. Empty for none.
    void set_auto_active_root(const QString& root) { auto_active_root_ = root; }
    // Drops what the recorder remembers of a closed project's tabs and root.
    void forget_owner(const QString& owner) {
        active_keys_.remove(owner);
        active_roots_.remove(owner);
    }
    const QHash<QString, QString>& active_keys() const { return active_keys_; }
    // Stores `owner` as the session's active owner ("session/activeOwner"),
    // only in the window that keeps the session.
    void store_active_owner(const QString& owner) const;
    session::RecordCache& record_cache() { return record_cache_; }

private:
    void on_restore_tabs_changed();

    TabHost& host_;
    const RecoveryKeeper& keeper_;
    const UnsavedPolicy& policy_;
    const OpenProjects& projects_;
    ProjectTreePanel* folders_;
    bool session_owner_ = false;
    bool restore_started_ = false;
    bool restoring_ = false;
    bool persist_suspended_ = false;
    QHash<QString, QString> active_keys_;
    QHash<QString, QString> active_roots_;
    QString auto_active_root_;
    session::RecordCache record_cache_;
};

}  // namespace zun_app
