// The process-wide service that keeps one file table for every folder a
// window or panel wants searched and browsed: it loads the table stored for
// the folder, checks it against the disk, keeps it current from the folder's
// watcher, stores it again when it changed or when searches learned per-file
// verdicts, and removes stored tables nobody needs any more.
//
// It lives on the GUI thread, which registers roots and receives the
// signals; queries may come from any thread and take the one mutex only
// briefly. Loading, scanning, applying changes, merging and writing run on
// the service's worker thread ("zun-ftab"); change batches arrive on each
// watcher's own thread. Nothing slow runs under the mutex, and work that a
// drop or a rules change made stale is dropped by generation, not waited for.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/walk_tree.h"
#include "editor/workspace/table/file_table.h"
#include "editor/workspace/watch/dir_watcher.h"

namespace zun_app {

class FileTableService : public QObject {
    Q_OBJECT

public:
    // What an owner registers. `folder` is the root's identity, used exactly
    // as given; `project_file` is empty for a free folder; null `rules` means
    // the default rules.
    struct Root {
        QString folder;
        QString project_file;
        std::shared_ptr<const editor::RootRules> rules;
    };

    // What the scan status segment reads.
    struct Progress {
        bool checking = false;        // some root has a reconcile queued or running
        uint64_t files_done = 0;      // listed so far by the running scan
        uint64_t files_expected = 0;  // files of the table the running scan started from
        QStringList queued;           // roots with a reconcile queued or running
        QString current;              // root of the running job; empty when idle
        QStringList check_failed;     // roots whose last check produced no table
        QStringList folder_missing;   // of these, those that could not even be listed
    };

    enum class JobKind : uint32_t { Load = 0, Reconcile = 1, Save = 2, RemoveForgotten = 3, Apply = 4, SaveOwed = 5 };

    // The table of a root that is no longer registered (or was registered
    // when an index build read it) and still has to reach its file.
    struct Released {
        Root root;
        std::shared_ptr<const editor::FileTable> table;
        std::shared_ptr<const editor::FileTableOverlay> overlay;
        uint64_t stamp = 0;              // the rules' fingerprint the file is written and read with
        bool merge_into_stored = false;  // only carry the verdicts into the stored file
    };

    struct Job {
        JobKind kind = JobKind::Load;
        QString root;             // for RemoveForgotten: the path to delete
        uint64_t generation = 0;  // 0 for RemoveForgotten and SaveOwed
        std::shared_ptr<const Released> released;  // SaveOwed only
    };

    // What tests and benchmarks replace; empty members keep the real thing.
    struct Seams {
        // The steady clock in nanoseconds (the quiet periods, the save
        // timer's debounce, the reconcile interval and the shutdown deadline).
        std::function<int64_t()> steady_ns;
        // Writes one table file in place of write_table.
        std::function<bool(const Root&, const editor::FileTable&, uint64_t stamp)> save_table;
        // How the watchers start (their watch budget).
        editor::detail::WatchSeams watch;
        // Whether an application object exists (shutdown writes only then).
        std::function<bool()> has_application;
        // Called on the worker after every job it ran.
        std::function<void(JobKind, const QString& root)> job_done;
    };

    static FileTableService& instance();

    explicit FileTableService(Seams seams = {}, QObject* parent = nullptr);
    ~FileTableService() override;
    FileTableService(const FileTableService&) = delete;
    FileTableService& operator=(const FileTableService&) = delete;

    // The rules of a Root: its own, or the process-wide default rules.
    static std::shared_ptr<const editor::RootRules> rules_of(const Root& root);

    // Registry (GUI thread). `set_roots` makes `roots` the complete set of
    // `owner`'s roots (an empty list releases them); a folder held by
    // several owners is one root whose registration is derived from all of
    // theirs (the first non-empty project file in sorted order).
    void set_roots(const QObject* owner, const QList<Root>& roots);
    void release(const QObject* owner);
    // Removes the stored table and index of a folder taken out of a project;
    // the folder's registration is not touched.
    void forget_project_folder(const QString& project_file, const QString& folder);
    // The callable that deletes a content index folder (empty: none).
    void set_forget_index_hook(std::function<void(const QString& index_dir)> hook);
    // The callable shutdown runs first, before it stops anything, so that
    // a consumer reading from this service stops before it (empty: none).
    void set_stop_first_hook(std::function<void()> hook);

    // Queries (any thread); the empty or false answer for an unregistered root.
    editor::FileTableSnapshot snapshot(const QString& root) const;
    Root root_of(const QString& root) const;
    // The registered roots whose project file is `project_file`, sorted.
    QStringList roots_of_project(const QString& project_file) const;
    std::shared_ptr<const editor::RootRules> rules(const QString& root) const;
    bool is_watched(const QString& root) const;
    bool is_reconciling(const QString& root) const;
    bool has_lost_changes(const QString& root) const;
    bool is_rebuilding(const QString& root) const;
    // The last check produced no table; of those, the folder could not even
    // be listed (missing, or not a folder).
    bool is_check_failed(const QString& root) const;
    bool is_folder_missing(const QString& root) const;
    // Changed paths (UTF-8, root-relative) the table does not show yet:
    // those waiting, then those being applied.
    std::vector<std::string> pending_changes(const QString& root) const;
    Progress progress() const;

    // Requests. `request_reconcile` checks again each listed root that is
    // not watched or whose last check failed, at most every 10 minutes.
    void request_reconcile(const QStringList& roots);
    // A search ended (GUI thread): tables that learned verdicts are saved
    // after 30 s.
    void note_search_finished();
    // Takes the verdicts a content index build learned on `read` (any thread).
    void adopt_build_verdicts(const Root& root, const editor::FileTableSnapshot& read);
    void notify_project_file_changed(const QString& project_file);
    // Stops the service and writes what fits in 3 s (GUI thread; also run by
    // the destructor). Queued removals always run.
    void shutdown();

    // Names and places of the stored files.
    static QString table_key_for(const Root& root);
    static QString hash_hex(const QString& key);
    static QString free_tables_dir();
    static QString table_file_for(const Root& root);
    static QString index_dir_for(const Root& root);
    // Deletes a content index folder: only the index's own files go, a link
    // at its name is removed as a link, never followed; false when something
    // is left.
    static bool remove_index_folder(const QString& path);

    // The free folders' table files ("*.zunftab*" directly in
    // free_tables_dir, hidden ones included): their total size (0 when the
    // folder is missing), deleting all of them (failures ignored), and
    // deleting those not modified for 30 days before `now`.
    static qint64 free_tables_size();
    static void clear_free_tables();
    static void sweep_free_tables(const QDateTime& now);
    // The ".gitignore" of a project's ".zun" folder (zun_gitignore.h).
    static bool ensure_zun_gitignore(const QString& zun_folder);

    // Copies every verdict `from` knows into `to` for files of the same
    // path, size and time whose verdict `to` has not learned; the count.
    static uint64_t carry_verdicts(const editor::FileTableSnapshot& from, const editor::FileTableSnapshot& to);
    // The table file of `root` written: its folder made (the free tables'
    // owner-only), the ".zun" ignore file checked, the file replaced
    // atomically; free tables untouched for 30 days are swept afterwards.
    static bool write_table(const Root& root, const editor::FileTable& table, uint64_t stamp);

signals:
    void progressChanged();
    void reconcileFinished(const QString& root);
    void saveFailed(const QString& root);
    // Whatever a consumer built on the root's old table or key must go.
    void rootReleased(const QString& root);
    // The root's table is kept under its new key and location.
    void rootReassigned(const QString& root);
    void projectFileChanged(const QString& project_file);

private:
    friend struct FileTableServiceProbe;

    struct State {
        Root root;                                      // derived from `registrations`
        std::map<const QObject*, Root> registrations;   // one per owner
        std::shared_ptr<const editor::FileTable> table;
        uint64_t generation = 0;
        bool reconcile_queued = false;
        uint64_t saved_learned = 0;
        int64_t last_check = 0;  // steady ns; 0 before the first check
        std::shared_ptr<const editor::FileTableOverlay> overlay;
        bool watched = false;
        bool watch_restarted = false;
        bool watch_broken = false;
        bool folder_missing = false;
        bool check_failed = false;
        std::vector<std::string> pending;
        std::vector<std::string> pending_created;
        std::vector<std::string> applying;
        bool lost = false;
        bool dirty = false;
        int64_t first_change = 0;
        int64_t last_change = 0;
        std::shared_ptr<const editor::FileTable> previous_table;
        bool rebuilding = false;
    };
    using Watchers = std::vector<std::unique_ptr<editor::DirWatcher>>;

    // Registry (file_table_service.cpp).
    struct Changes;
    void withdraw_locked(const QObject* owner, const QSet<QString>& kept, Changes& changes, Watchers& taken);
    void update_registration_locked(const QString& folder, State& state, Changes& changes, Watchers& taken);
    void drop_locked(const QString& folder, Changes& changes, Watchers& taken);
    void restart_locked(const QString& folder, State& state, Watchers& taken);
    void finish_changes(Changes& changes, Watchers& taken, bool emit_progress);
    bool queue_locked(JobKind kind, const QString& folder);
    void erase_jobs_locked(const QString& folder);
    void wake_locked();
    State* find_locked(const QString& folder);
    const State* find_locked(const QString& folder) const;
    bool flag_of(const QString& root, bool State::*flag) const;
    State* live_locked(const QString& folder, uint64_t generation);
    int64_t now_ns() const;
    bool has_application() const;
    void post(std::function<void()> call);
    void start_poll_timer();
    void on_poll();

    // Upkeep on the worker (file_table_upkeep.cpp).
    void run();
    void run_job(const Job& job);
    bool queue_due_changes_locked(int64_t now, std::optional<int64_t>& next_due);
    void load(const QString& folder, uint64_t generation);
    void start_watch(const QString& folder, uint64_t generation);
    void reconcile(const QString& folder, uint64_t generation);
    void apply(const QString& folder, uint64_t generation);
    void fold_overlay(const QString& folder, uint64_t generation);
    void on_changes(const QString& folder, uint64_t generation, editor::DirWatcher::Batch batch);

    // Stored tables (stored_file_tables.cpp). A stored table is read only
    // from a regular file, never through a link.
    static std::optional<editor::FileTable> read_stored_table(const Root& root, uint64_t stamp);
    static void touch_table_file(const QString& path);
    bool save_table(const Root& root, const editor::FileTable& table, uint64_t stamp);
    bool save_owed(const Released& released);
    void remove_forgotten(const QString& path);

    // Saving (file_table_saving.cpp).
    void save(const QString& folder, uint64_t generation, bool inline_save);
    static bool save_due(const State& state);
    void schedule_save();
    void arm_save_timer();
    void save_learned_now();

    const Seams seams_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    QHash<QString, State> states_;
    std::deque<Job> queue_;
    QString current_root_;
    uint64_t current_generation_ = 0;
    uint64_t next_generation_ = 1;
    bool stopping_ = false;
    std::atomic<bool> cancel_{false};
    std::map<uint64_t, std::unique_ptr<editor::DirWatcher>> watchers_;  // by generation
    std::function<void(const QString&)> forget_index_hook_;
    std::function<void()> stop_first_hook_;
    std::thread worker_;
    bool worker_started_ = false;
    uint64_t worker_passes_ = 0;  // rounds of the worker's loop
    bool worker_waiting_ = false;
    editor::ScanProgress scan_progress_;

    // GUI thread only.
    QTimer poll_timer_;
    QTimer save_timer_;
    int64_t save_first_armed_ = 0;
    QSet<QString> save_failed_roots_;
};

}  // namespace zun_app
