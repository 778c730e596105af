#include "editor/workspace/scan/walk_tree.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/list_directory.h"
#include "editor/workspace/scan/open_folder.h"
#include "editor/workspace/scan/work_stack.h"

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
    std::string rel;
    OpenFolderPtr parent;  // the parent folder, open; null: opened from the root
    IgnoreChainPtr chain;  // the parent folder's chain
    std::optional<dev_t> parent_dev;
};

// One worker's own things, merged when the walk ends.
struct Worker {
    Listing listing;
    std::vector<std::string> subdirs;
    std::vector<std::vector<Listing>> blocks;
    ScanIssues issues;
};

struct Walk {
    Walk(const std::filesystem::path& root_, const std::string& start_rel_, const RootRules& rules_,
         ScanProgress& progress_, const std::atomic<bool>& cancel_, const WalkOptions& options_)
        : root(root_), start_rel(start_rel_), rules(rules_), progress(progress_), cancel(cancel_),
          options(options_) {}

    const std::filesystem::path& root;
    const std::string& start_rel;
    const RootRules& rules;
    ScanProgress& progress;
    const std::atomic<bool>& cancel;
    const WalkOptions& options;
    OpenFolderPtr root_folder;
    std::atomic<uint32_t> open_folders{0};

    std::mutex mutex;          // guards folder_error
    std::string folder_error;  // the first exception's text
    std::atomic<int> start_error{0};  // errno of a start folder that cannot be opened
    std::atomic<bool> start_unlistable{false};
    std::atomic<bool> too_large{false};
    std::atomic<bool> folder_failed{false};
};

void store(std::vector<std::vector<Listing>>& blocks, const Listing& listing) {
    if (blocks.empty() || blocks.back().size() == kBlock) {
        blocks.emplace_back();
        blocks.back().reserve(kBlock);
    }
    blocks.back().push_back(listing);  // a copy whose vectors have exactly the needed size
}

// Opens the job's folder: the root by its path, any other folder by name in
// its parent, the parent itself opened from the root when not kept open.
uint32_t open_job(Walk& walk, const Job& job, ListContext& context, int& fd) {
    if (job.rel.empty()) {
        fd = ::fcntl(walk.root_folder->fd(), F_DUPFD_CLOEXEC, 0);
        return fd >= 0 ? kListed : kCannotOpen;
    }
    int parent = -1;
    if (job.parent) {
        context.at = job.parent->fd();
    } else {
        parent = open_folder_below(walk.root_folder->fd(), parent_rel(job.rel));
        if (parent < 0) return errno == EACCES && context.refused_is_empty ? kListed : kCannotOpen;
        context.at = parent;
    }
    const uint32_t status = open_for_listing(std::string(last_name(job.rel)), context, fd);
    const int error = errno;
    if (parent >= 0) ::close(parent);
    errno = error;
    return status;
}

void handle(Walk& walk, Job& job, Worker& worker, std::vector<Job>& made) {
    if (const FolderProbe probe = g_folder_probe.load(std::memory_order_relaxed)) probe(job.rel);
    Listing& listing = worker.listing;
    listing.clear();
    worker.subdirs.clear();
    listing.rel = job.rel;
    ListContext context;
    context.refused_is_empty = !job.rel.empty();
    context.any_names = walk.options.any_names;
    context.sizes = walk.options.sizes;
    context.parent_dev = job.parent_dev;
    context.issues = &worker.issues;
    context.root = &walk.root;
    context.rel = job.rel;
    const bool start = job.rel == walk.start_rel;

    int fd = -1;
    const uint32_t opened = open_job(walk, job, context, fd);
    if (opened == kCannotOpen) {
        if (start) {
            walk.start_error.store(errno);
            walk.start_unlistable.store(true);
        } else {
            ++worker.issues.unlistable_folders;
            const int error = errno;
            worker.issues.note("a folder cannot be opened: " + context.shown(job.rel) + ": " + std::strerror(error));
        }
        return;
    }
    OpenFolderPtr folder;
    uint32_t status = kListed;
    if (fd >= 0) {
        folder = std::make_shared<const OpenFolder>(fd, &walk.open_folders);
        const IgnoreChainPtr chain = extend_chain(job.chain, walk.rules, walk.root, job.rel, fd);
        status = list_open_folder(fd, listing, worker.subdirs, walk.cancel, walk.rules, chain.get(), context);
        if (status == kNamesTooLarge) {
            walk.too_large.store(true);
            return;
        }
        if (status == kNotEntered) return;
        made.reserve(made.size() + worker.subdirs.size());
        // Subfolders open by name in this folder while few folders are open.
        const OpenFolderPtr parent =
            walk.open_folders.load(std::memory_order_relaxed) <= kMaxOpenFolders ? folder : nullptr;
        for (const std::string& name : worker.subdirs) {
            Job sub;
            sub.rel = job.rel.empty() ? name : job.rel + "/" + name;
            sub.parent = parent;
            sub.chain = chain;
            sub.parent_dev = context.own_dev;
            made.push_back(std::move(sub));
        }
    }
    walk.progress.files.fetch_add(listing.file_count(), std::memory_order_relaxed);
    if (walk.options.receive) {
        walk.options.receive(std::move(listing), context.files_left_out);
    } else {
        store(worker.blocks, listing);
    }
}

}  // namespace

FolderProbe set_folder_probe(FolderProbe probe) { return g_folder_probe.exchange(probe); }

Walked walk_tree(const std::filesystem::path& root, const std::string& rel, IgnoreChainPtr chain,
                 const RootRules& rules, uint32_t workers, ScanProgress& progress, const std::atomic<bool>& cancel,
                 const WalkOptions& options) {
    progress.files.store(0, std::memory_order_relaxed);
    Walked result;
    Walk walk(root, rel, rules, progress, cancel, options);
    const int root_fd = open_folder_at(AT_FDCWD, root.c_str(), /*follow_link=*/true);
    if (root_fd < 0) {
        result.error = errno == EACCES ? std::string("the folder cannot be read: ") + std::strerror(EACCES)
                                       : "the folder cannot be listed";
        return result;
    }
    walk.root_folder = std::make_shared<const OpenFolder>(root_fd, &walk.open_folders);

    std::vector<Job> first(1);
    first[0].rel = rel;
    first[0].chain = std::move(chain);
    const uint32_t threads = workers == 0 ? default_worker_threads() : workers;
    std::vector<Worker> staff(threads);
    drain_work_stack(std::move(first), threads, &cancel, [&](uint32_t k, Job& job, std::vector<Job>& made) {
        try {
            handle(walk, job, staff[k], made);
        } catch (const std::exception& e) {
            made.clear();
            if (!walk.folder_failed.exchange(true)) {
                std::lock_guard<std::mutex> lock(walk.mutex);
                walk.folder_error = e.what();
            }
        }
        return true;
    });
    walk.root_folder.reset();

    for (Worker& worker : staff) result.issues.add(worker.issues);
    if (cancel.load()) {
        result.status = kWalkCancelled;
    } else if (walk.start_unlistable.load()) {
        result.error = walk.start_error.load() == EACCES && rel.empty()
                           ? std::string("the folder cannot be read: ") + std::strerror(EACCES)
                           : "the folder cannot be listed";
    } else if (walk.folder_failed.load()) {
        result.error = "a folder could not be listed: " + walk.folder_error;
    } else if (walk.too_large.load()) {
        result.error = "the table is too large";
    } else {
        result.status = kWalkDone;
        size_t total = 0;
        for (const Worker& worker : staff)
            for (const std::vector<Listing>& block : worker.blocks) total += block.size();
        result.listings.reserve(total);
        for (Worker& worker : staff) {
            for (std::vector<Listing>& block : worker.blocks) {
                for (Listing& l : block) result.listings.push_back(std::move(l));
                std::vector<Listing>().swap(block);
            }
        }
    }
    return result;
}

}  // namespace detail
}  // namespace editor
