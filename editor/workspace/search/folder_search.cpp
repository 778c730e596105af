// Find in files over a folder walked on the spot: the engine's own parallel
// walk lists folders on threads of their own and turns each listing into the
// files to search, while the calling thread queues them as they arrive. A
// folder that cannot be listed is passed over and counted; a root that cannot
// be opened is not searched.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/open_folder.h"
#include "editor/workspace/scan/walk_tree.h"
#include "editor/workspace/search/query_filter.h"
#include "editor/workspace/search/search_run.h"

namespace editor {

namespace {

using detail::Listing;
using detail::SearchEntry;

constexpr auto kPoll = std::chrono::milliseconds(10);

// The files of one listed folder, ready to be queued, and how many of its
// files were judged without a search (left out by the rules or the filter).
struct FolderFiles {
    std::vector<SearchEntry> entries;
    uint64_t judged = 0;
};

// Folders handed from the walking threads to the calling thread. The walk
// waits while many files are queued: the calling thread hands them on only
// as the pipeline takes them, and a tree of millions of files would
// otherwise be held whole.
class FolderQueue {
public:
    void push(FolderFiles&& files) {
        bool wake = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            room_.wait(lock, [&] { return files_ < kMaxQueuedFiles || ended_; });
            if (ended_) return;
            files_ += files.entries.size();
            items_.push_back(std::move(files));
            wake = waiting_;
        }
        if (wake) ready_.notify_one();
    }
    // The walk is over: nothing more comes.
    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }
    // The calling thread takes nothing more: a waiting walk goes on.
    void end() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        room_.notify_all();
    }
    enum class Got { Items, Waiting, Closed };
    // Takes every folder waiting, after waiting a little for one.
    Got take(std::deque<FolderFiles>& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (items_.empty() && !closed_) {
            waiting_ = true;
            ready_.wait_for(lock, kPoll);
            waiting_ = false;
        }
        if (items_.empty()) return closed_ ? Got::Closed : Got::Waiting;
        out.swap(items_);
        files_ = 0;
        lock.unlock();
        room_.notify_all();
        return Got::Items;
    }

private:
    static constexpr uint64_t kMaxQueuedFiles = 1u << 18;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<FolderFiles> items_;
    uint64_t files_ = 0;
    bool waiting_ = false;
    bool closed_ = false;
    bool ended_ = false;
};

// Threads of the walk beside the search's workers: listing is a small part
// of a search's work.
uint32_t walk_threads() { return std::max<uint32_t>(1, default_worker_threads() / 2); }

// On a walking thread: the files of one listing to search.
FolderFiles files_of(const std::string& root, const Listing& listing, uint64_t left_out,
                     const FileSearchOptions& options) {
    FolderFiles files;
    files.judged = left_out;
    files.entries.reserve(listing.file_count());
    const QueryFilter* filter = options.filter.get();
    std::string folder = root;
    if (!listing.rel.empty()) (folder += '/') += listing.rel;
    folder += '/';
    std::string rel;
    for (size_t i = 0; i < listing.file_count(); ++i) {
        const std::string_view name(listing.names.data() + listing.name_offsets[i], listing.name_lengths[i]);
        if (filter != nullptr) {
            rel.assign(listing.rel);
            if (!rel.empty()) rel += '/';
            rel += name;
            if (!filter->admits(rel)) {
                ++files.judged;
                continue;
            }
        }
        SearchEntry& entry = files.entries.emplace_back();
        entry.path.reserve(folder.size() + name.size());
        (entry.path = folder) += name;
        entry.cap = options.max_file_bytes;
        entry.measure_size = true;  // listed without a size: never split
    }
    return files;
}

}  // namespace

FileSearchOutcome file_search(const std::filesystem::path& root, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel, const TextExtractor* extractor) {
    return file_search(root, default_root_rules(), query, options, on_result, cancel, extractor);
}

FileSearchOutcome file_search(const std::filesystem::path& root, const RootRules& rules, std::string_view query,
                              const FileSearchOptions& options, const FileSearchReceiver& on_result,
                              const FileSearchCancel& cancel, const TextExtractor* extractor) {
    detail::SearchRun run(query, options, on_result, cancel, extractor);
    if (std::string reason = run.invalid_reason(); !reason.empty()) return detail::not_searched(std::move(reason));
    const int probe = detail::open_folder_at(AT_FDCWD, root.c_str(), /*follow_link=*/true);
    if (probe < 0) {
        return detail::not_searched("cannot list the folder " + root.string() + ": " + std::strerror(errno));
    }
    ::close(probe);
    run.start();

    FolderQueue queue;
    std::atomic<bool> stop_walk{false};
    const std::string root_text = root.native();
    detail::WalkOptions walk_options;
    walk_options.any_names = true;  // nothing is stored: every name can be searched
    walk_options.sizes = false;     // each file's size is read when it is opened
    walk_options.receive = [&](Listing&& listing, uint64_t left_out) {
        queue.push(files_of(root_text, listing, left_out, options));
    };
    detail::Walked walked;
    ScanProgress walk_progress;
    std::thread walker([&] {
        try {
            walked = detail::walk_tree(root, std::string(), rules.base_chain, rules, walk_threads(), walk_progress,
                                       stop_walk, walk_options);
        } catch (const std::exception& e) {
            walked.status = detail::kWalkFailed;
            walked.error = e.what();
        }
        queue.close();
    });

    std::deque<FolderFiles> folders;
    for (bool going = true; going;) {
        switch (queue.take(folders)) {
        case FolderQueue::Got::Items:
            for (FolderFiles& files : folders) {
                if (!going || run.cancelled()) {
                    going = false;
                    break;
                }
                run.skip(files.judged);
                for (SearchEntry& entry : files.entries) {
                    entry.rich = run.is_rich(detail::last_name(entry.path));
                    if (entry.rich) entry.cap = options.max_rich_bytes;
                }
                going = run.add(files.entries);
            }
            folders.clear();
            break;
        case FolderQueue::Got::Waiting:
            // While the walk is slow, results found so far still go out.
            going = !run.cancelled() && run.deliver();
            break;
        case FolderQueue::Got::Closed:
            going = false;
            break;
        }
    }
    stop_walk.store(true);
    queue.end();
    walker.join();
    if (walked.status == detail::kWalkFailed && !walked.error.empty()) {
        // The root went between the probe and the walk, or an error ended the
        // walk: whatever was not listed was not searched.
        run.count_unlistable(1);
    }
    run.count_unlistable(walked.issues.unlistable_folders + walked.issues.iteration_errors);
    return run.finish();
}

}  // namespace editor
