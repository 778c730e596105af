// Find in files over a folder walked on the spot: the engine's own parallel
// walk lists folders on threads of their own while the calling thread queues
// their files as each listing arrives. A folder that cannot be listed is
// passed over and counted; a root that cannot be opened is not searched.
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

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/open_folder.h"
#include "editor/workspace/scan/walk_tree.h"
#include "editor/workspace/search/query_filter.h"
#include "editor/workspace/search/search_run.h"

namespace editor {

namespace {

using detail::Listing;

constexpr auto kPoll = std::chrono::milliseconds(10);

// Listings handed from the walking threads to the calling thread.
class ListingQueue {
public:
    void push(Listing&& listing, uint64_t left_out) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.emplace_back(std::move(listing), left_out);
        }
        ready_.notify_one();
    }
    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }
    enum class Got { Item, Waiting, Closed };
    // Waits a little for the next listing.
    Got pop(std::pair<Listing, uint64_t>& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (items_.empty() && !closed_) ready_.wait_for(lock, kPoll);
        if (items_.empty()) return closed_ ? Got::Closed : Got::Waiting;
        out = std::move(items_.front());
        items_.pop_front();
        return Got::Item;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::pair<Listing, uint64_t>> items_;
    bool closed_ = false;
};

// Threads of the walk beside the search's workers: listing is a small part
// of a search's work.
uint32_t walk_threads() { return std::max<uint32_t>(1, default_worker_threads() / 2); }

// Queues the files of one listing; false once the search was cancelled.
bool queue_listing(detail::SearchRun& run, const std::filesystem::path& root, const Listing& listing,
                   uint64_t left_out) {
    const FileSearchOptions& options = run.options();
    const QueryFilter* filter = options.filter.get();
    run.skip(left_out);
    const std::filesystem::path folder = listing.rel.empty() ? root : root / listing.rel;
    std::string rel;
    for (size_t i = 0; i < listing.file_count(); ++i) {
        if (run.cancelled()) return false;
        const std::string_view name(listing.names.data() + listing.name_offsets[i], listing.name_lengths[i]);
        if (filter != nullptr) {
            rel.assign(listing.rel);
            if (!rel.empty()) rel += '/';
            rel += name;
            if (!filter->admits(rel)) {
                run.skip();
                continue;
            }
        }
        const bool rich = run.is_rich(name);
        const uint64_t cap = rich ? options.max_rich_bytes : options.max_file_bytes;
        const uint64_t size = listing.sizes[i];
        if (rich && size > cap) {
            run.skip();
            continue;
        }
        detail::SearchEntry entry;
        entry.path = (folder / std::string(name)).native();
        entry.size = size;
        entry.cap = cap;
        entry.rich = rich;
        if (!run.add(std::move(entry))) return false;
    }
    return true;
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

    ListingQueue queue;
    std::atomic<bool> stop_walk{false};
    detail::WalkOptions walk_options;
    walk_options.any_names = true;  // nothing is stored: every name can be searched
    walk_options.receive = [&queue](Listing&& listing, uint64_t left_out) { queue.push(std::move(listing), left_out); };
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

    std::pair<Listing, uint64_t> item;
    for (bool going = true; going;) {
        switch (queue.pop(item)) {
        case ListingQueue::Got::Item:
            going = queue_listing(run, root, item.first, item.second);
            break;
        case ListingQueue::Got::Waiting:
            // While the walk is slow, results found so far still go out.
            going = !run.cancelled() && run.deliver();
            break;
        case ListingQueue::Got::Closed:
            going = false;
            break;
        }
    }
    stop_walk.store(true);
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
