// The process-wide service that keeps the trigram content index of every
// folder of an open project and lends opened indexes to find in files.
//
// Roots come from the file table service: a project root is offered once per
// registration, when the check of its table ends. Builds run one at a time on
// the service's worker thread ("zun-cidx", lowered priority), fed by a
// first-in-first-out queue; the engine's build_content_index does the work.
// An index complete under the current binding is reused without a build.
//
// On Linux a mapped segment survives the unlinking of its file, so a forced
// rebuild or a forget never waits for the searches holding the old index:
// they keep reading it while the folder is cleaned and written anew.
//
// Locks: the searches lock is always taken before the queue lock.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "editor/workspace/index/build_content_index.h"
#include "editor/workspace/index/search_index.h"
#include "editor/workspace/search/text_extractor.h"

namespace zun_app {

class FileTableService;

class ContentIndexService : public QObject {
    Q_OBJECT

public:
    struct Job {
        QString root;
        QString project_file;
        bool force = false;  // the folder is deleted first and nothing is reused
    };

    // One per index folder.
    struct Searches {
        QString root;  // the root that last asked for the folder
        std::shared_ptr<const editor::cidx::SearchIndex> kept;
        std::vector<std::weak_ptr<const editor::cidx::SearchIndex>> lent;
        bool erasing = false;  // searches get no index of the folder meanwhile
    };

    // The current job as the status segment shows it.
    struct Progress {
        bool active = false;
        QString root;
        uint64_t files_done = 0;
        uint64_t files_total = 0;
        uint64_t bytes_done = 0;
        uint64_t bytes_total = 0;
        bool finishing = false;  // the statistics are being written
    };

    // What tests and benchmarks replace; empty members keep the real thing.
    struct Seams {
        // The free bytes of the index's volume (the engine's statvfs when empty).
        std::function<uint64_t()> free_space;
        // Sees the options of every build just before it starts; a test may
        // add the engine's own observation hooks (after_read) to them.
        std::function<void(editor::cidx::BuildOptions&)> options_seen;
        // Called on the worker after each job it ran.
        std::function<void(const Job&)> job_done;
        // Whether an application object exists (its aboutToQuit stops the service).
        std::function<bool()> has_application;
    };

    static ContentIndexService& instance();

    explicit ContentIndexService(FileTableService& tables, Seams seams = {}, QObject* parent = nullptr);
    ~ContentIndexService() override;
    ContentIndexService(const ContentIndexService&) = delete;
    ContentIndexService& operator=(const ContentIndexService&) = delete;

    // Installs the reader of rich documents; a later call changes nothing.
    void set_extractor(editor::TextExtractor extractor);
    // Forced rebuild of every registered root of the project.
    void rebuild_project(const QString& project_file);
    // An opened index of the root, or null when it has none usable (GUI thread).
    std::shared_ptr<const editor::cidx::SearchIndex> search_index(const QString& root);
    Progress progress() const;
    // Stops the worker: cancels the build, empties the queue, joins. Runs
    // before the file table service stops, whatever order quit takes.
    void shutdown();

    // The index folder `root` is built in, as the worker reads it (tests).
    QString index_dir_of(const QString& root) const;

signals:
    void progressChanged();

private:
    void offer(const QString& root);
    void queue(Job job);
    void run();
    void build(const Job& job);
    void show_finishing(const QString& root);
    void drop_kept(const QString& index_dir);
    // Cancels a build of the folder, waits for it to end and cleans the folder.
    void forget_index(const QString& index_dir);
    // Takes the folder away from searches (sets its erasing mark, drops the
    // kept index, forgets expired lent ones). Lent indexes stay readable:
    // their segments are mapped and survive the unlinking. False, with the
    // mark cleared, when the service stops or `cancel` is set.
    bool wait_searches_released(const QString& index_dir, const std::atomic<bool>* cancel);
    void end_erase(const QString& index_dir);
    void on_released(const QString& root);

    QString job_dir_locked(const Job& job) const;
    bool has_application() const;
    void post_progress();

    FileTableService& tables_;
    const Seams seams_;

    mutable std::mutex queue_lock_;
    std::condition_variable work_;
    std::condition_variable build_end_;
    std::deque<Job> queue_;
    std::optional<Job> current_;
    QString building_dir_;
    QList<QString> erasing_;
    QSet<QString> offered_;
    QSet<QString> forced_;
    Progress progress_;
    bool stop_ = false;
    editor::TextExtractor extractor_;
    bool extractor_set_ = false;

    std::atomic<bool> cancel_{false};
    std::mutex searches_lock_;
    std::map<QString, Searches> searches_;
    std::thread worker_;
};

}  // namespace zun_app
