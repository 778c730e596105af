#include "editor/workspace/scan/walk_tree.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/list_directory.h"

namespace editor {

uint32_t default_worker_threads() {
    const uint64_t c = std::thread::hardware_concurrency();
    if (4 * c < 5) return 1;
    const uint64_t n = 4 * c / 5;
    return static_cast<uint32_t>(n > 12 ? 12 : n);
}

namespace detail {
namespace {

constexpr size_t kBlock = 256;

std::atomic<FolderProbe> g_folder_probe{nullptr};

struct Job {
    std::filesystem::path path;
    std::string rel;
    IgnoreChainPtr chain;  // the parent folder's chain
    std::optional<dev_t> parent_dev;
};

struct Walk {
    Walk(const std::filesystem::path& root_, const std::string& start_rel_, const RootRules& rules_,
         ScanProgress& progress_, const std::atomic<bool>& cancel_)
        : root(root_), start_rel(start_rel_), rules(rules_), progress(progress_), cancel(cancel_) {}

    const std::filesystem::path& root;
    const std::string& start_rel;
    const RootRules& rules;
    ScanProgress& progress;
    const std::atomic<bool>& cancel;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Job> stack;
    uint64_t pending = 0;
    std::vector<std::vector<Listing>> collected;
    ScanIssues issues;
    std::string folder_error;  // the first exception's text

    std::atomic<bool> start_unlistable{false};
    std::atomic<bool> too_large{false};
    std::atomic<bool> folder_failed{false};
};

struct Scratch {
    Listing listing;
    std::vector<std::string> subdirs;
};

void store(std::vector<std::vector<Listing>>& blocks, const Listing& listing) {
    if (blocks.empty() || blocks.back().size() == kBlock) {
        blocks.emplace_back();
        blocks.back().reserve(kBlock);
    }
    blocks.back().push_back(listing);  // a copy whose vectors have exactly the needed size
}

void handle(Walk& walk, Job& job, Scratch& scratch, std::vector<std::vector<Listing>>& blocks,
            std::vector<Job>& made, ScanIssues& issues) {
    if (const FolderProbe probe = g_folder_probe.load(std::memory_order_relaxed)) probe(job.rel);
    const IgnoreChainPtr chain = extend_chain(job.chain, walk.rules, walk.root, job.rel);
    scratch.listing.clear();
    scratch.subdirs.clear();
    scratch.listing.rel = job.rel;
    ListContext context;
    context.follow_link = job.rel.empty();  // the root a user chose; never a link met below it
    context.parent_dev = job.parent_dev;
    context.issues = &issues;
    const uint32_t status =
        list_directory(job.path, scratch.listing, scratch.subdirs, walk.cancel, walk.rules, chain.get(), &context);
    if (status == kCannotOpen) {
        if (job.rel == walk.start_rel) {
            walk.start_unlistable.exchange(true);
        } else {
            ++issues.unlistable_folders;
            issues.note("a folder cannot be opened: " + job.path.string());
        }
        return;
    }
    if (status == kNamesTooLarge) {
        walk.too_large.exchange(true);
        return;
    }
    if (status == kNotEntered) return;
    store(blocks, scratch.listing);
    made.reserve(made.size() + scratch.subdirs.size());
    for (const std::string& name : scratch.subdirs) {
        Job sub;
        sub.path = job.path / name;
        sub.rel = job.rel.empty() ? name : job.rel + "/" + name;
        sub.chain = chain;
        sub.parent_dev = context.own_dev;
        made.push_back(std::move(sub));
    }
    walk.progress.files.fetch_add(scratch.listing.file_count(), std::memory_order_relaxed);
}

void work(Walk& walk) {
    Scratch scratch;
    std::vector<std::vector<Listing>> blocks;
    ScanIssues issues;
    std::vector<Job> made;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(walk.mutex);
            for (;;) {
                if (walk.cancel.load(std::memory_order_relaxed)) goto done;
                if (!walk.stack.empty()) break;
                if (walk.pending == 0) goto done;
                walk.wake.wait_for(lock, std::chrono::milliseconds(50));
            }
            job = std::move(walk.stack.back());
            walk.stack.pop_back();
        }
        made.clear();
        try {
            handle(walk, job, scratch, blocks, made, issues);
        } catch (const std::exception& e) {
            if (!walk.folder_failed.exchange(true)) {
                std::lock_guard<std::mutex> lock(walk.mutex);
                walk.folder_error = e.what();
            }
        }
        uint64_t pending_now;
        {
            std::lock_guard<std::mutex> lock(walk.mutex);
            for (Job& j : made) walk.stack.push_back(std::move(j));
            walk.pending = walk.pending + made.size() - 1;
            pending_now = walk.pending;
        }
        if (pending_now == 0) {
            walk.wake.notify_all();
        } else {
            for (size_t k = 0; k < made.size(); ++k) walk.wake.notify_one();
        }
    }
done:
    std::lock_guard<std::mutex> lock(walk.mutex);
    for (std::vector<Listing>& block : blocks) walk.collected.push_back(std::move(block));
    walk.issues.add(issues);
}

}  // namespace

FolderProbe set_folder_probe(FolderProbe probe) { return g_folder_probe.exchange(probe); }

Walked walk_tree(const std::filesystem::path& root, const std::string& rel, IgnoreChainPtr chain,
                 const RootRules& rules, uint32_t workers, ScanProgress& progress, const std::atomic<bool>& cancel) {
    progress.files.store(0, std::memory_order_relaxed);
    Walk walk(root, rel, rules, progress, cancel);
    Job first;
    first.path = rel.empty() ? root : root / rel;
    first.rel = rel;
    first.chain = std::move(chain);
    walk.stack.push_back(std::move(first));
    walk.pending = 1;

    const uint32_t threads = workers == 0 ? default_worker_threads() : workers;
    std::vector<std::thread> extra;
    extra.reserve(threads - 1);
    for (uint32_t k = 1; k < threads; ++k) {
        try {
            extra.emplace_back([&walk] { work(walk); });
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the walk goes on with those it has
        }
    }
    work(walk);
    for (std::thread& t : extra) t.join();

    Walked result;
    result.issues = std::move(walk.issues);
    if (cancel.load()) {
        result.status = kWalkCancelled;
    } else if (walk.start_unlistable.load()) {
        result.error = "the folder cannot be listed";
    } else if (walk.folder_failed.load()) {
        result.error = "a folder could not be listed: " + walk.folder_error;
    } else if (walk.too_large.load()) {
        result.error = "the table is too large";
    } else {
        result.status = kWalkDone;
        size_t total = 0;
        for (const std::vector<Listing>& block : walk.collected) total += block.size();
        result.listings.reserve(total);
        for (std::vector<Listing>& block : walk.collected) {
            for (Listing& l : block) result.listings.push_back(std::move(l));
            std::vector<Listing>().swap(block);
        }
    }
    return result;
}

}  // namespace detail
}  // namespace editor
