// Find in files on a thread of its own: for each search root it drives the
// workspace engine's file_search over the root's file table (narrowed by its
// content index when one is given), or walks the folder, or re-reads only the
// files a stricter repeat of the last complete run can match; it sends the
// matched files in batches, reports progress and ends every run with one
// finish report that says what, if anything, left the run incomplete.
//
// The panel moves the worker to its thread and queues `start` there; every
// signal carries the run's epoch. To supersede a run the panel calls `want`
// with the new epoch before queueing its start: the running search stops at
// once and older starts still queued return without searching (at teardown
// it wants the largest epoch, so nothing queued runs any more).
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/search_panel/worker/search_records.h"
#include "editor/workspace/table/file_table.h"

namespace editor {
class PluginManager;
class QueryFilter;
struct FileSearchResult;
struct RootRules;
namespace cidx {
class SearchIndex;
}
}  // namespace editor

namespace zun_app {

class ExtractionJournal;
struct IndexNarrowing;

class FindInFilesWorker : public QObject {
    Q_OBJECT

public:
    // One search root; copyable, its pointers shared and never written.
    struct Root {
        QString path;  // absolute
        editor::FileTableSnapshot snapshot;  // either part may be empty: without a table the folder is walked
        std::shared_ptr<const editor::RootRules> rules;  // empty: the default rules
        std::shared_ptr<const editor::QueryFilter> filter;  // the run's include and exclude globs; may be empty
        std::shared_ptr<const editor::cidx::SearchIndex> index;  // may be empty
        // Root-relative paths changed but not applied to the table yet: the
        // index narrows around them, and a root with any is never refined.
        std::vector<std::string> pending_changes;
    };

    // What a table snapshot was, without keeping it alive.
    struct SnapshotMark {
        std::weak_ptr<const editor::FileTable> table;
        std::weak_ptr<const editor::FileTableOverlay> overlay;
        bool has_table = false;
        bool has_overlay = false;
        bool pending = false;
    };

    // The last run that completed; moved, never copied.
    struct LastSearch {
        QStringList keys;  // per root: path, a line feed, the decimal rules fingerprint
        std::vector<std::shared_ptr<const editor::QueryFilter>> filters;
        std::vector<SnapshotMark> snapshots;  // per root
        QString query;
        bool match_case = false;
        bool whole_word = false;
        bool regex = false;
        std::vector<std::filesystem::path> files;  // matched, in report order

        LastSearch() = default;
        LastSearch(LastSearch&&) = default;
        LastSearch& operator=(LastSearch&&) = default;
        LastSearch(const LastSearch&) = delete;
        LastSearch& operator=(const LastSearch&) = delete;
    };

    // A run stops when its results would pass this many matches.
    static constexpr uint64_t kResultCap = 5'000'000;
    // Matched files wait in `pending` until this many.
    static constexpr int kBatchFiles = 256;

    // Rich documents are read through `plugins` (and the program's
    // extraction journal, or `journal`), which must outlive the worker.
    explicit FindInFilesWorker(editor::PluginManager& plugins, QObject* parent = nullptr);
    FindInFilesWorker(editor::PluginManager& plugins, ExtractionJournal& journal, QObject* parent = nullptr);
    ~FindInFilesWorker() override;

    // Runs one whole search on the calling thread; a queued call on the
    // worker's thread. Returns at once, reporting nothing, when a newer
    // epoch is wanted.
    void start(const QList<Root>& roots, const QString& query, bool match_case, bool whole_word, bool regex,
               quint64 epoch);

    // Any thread, before queueing the start of `epoch`: runs of older epochs
    // stop, and their starts still queued do nothing.
    void want(quint64 epoch);

    // Adds one matched file to the batch; sends the batch at 256 files.
    void report_file(const editor::FileSearchResult& result, const QList<QString>& roots, bool rich, quint64 epoch);
    // Sends the waiting matched files, if any.
    void flush_files(quint64 epoch);

    // Only for tests: a smaller result cap.
    void set_result_cap(uint64_t matches) { result_cap_ = matches; }

    // Any thread stores true to stop the running search; `start` clears it.
    std::atomic<bool> cancel{false};

signals:
    void filesMatched(quint64 epoch, const QList<zun_app::MatchedFile>& files);
    // files_total is -1 while no total can be given.
    void scanProgress(quint64 epoch, qint64 files_done, qint64 files_total, qint64 matches);
    // `index_note`: empty for a complete run, else one line per reason it
    // is not (roots not searched, files not read, results cut).
    void scanFinished(quint64 epoch, qint64 elapsed_ms, int files, qint64 matches, bool stopped,
                      const QString& index_note);

private:
    struct Run;

    bool cancelled() const;
    void search_roots(Run& run, const QList<Root>& roots, std::vector<IndexNarrowing>& narrowed);
    void on_result(Run& run, editor::FileSearchResult result);

    editor::PluginManager& plugins_;
    ExtractionJournal* journal_ = nullptr;  // null: the program's journal
    std::atomic<quint64> wanted_{0};
    quint64 epoch_ = 0;
    std::optional<LastSearch> last_;
    QList<MatchedFile> pending_;
    uint64_t result_cap_ = kResultCap;
};

}  // namespace zun_app
