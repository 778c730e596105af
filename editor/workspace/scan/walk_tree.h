// The parallel walk of a folder tree: workers take one folder at a time from
// a shared stack of jobs, list it, and push one job per subfolder. Every
// folder below the start is opened by name relative to its parent's
// descriptor, so no link can redirect the walk and no depth is too deep.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/workspace/rules/ignore_chain.h"
#include "editor/workspace/scan/listing.h"

namespace editor {

struct RootRules;

// The live counters of a running scan, read by a status display at any time.
struct ScanProgress {
    std::atomic<uint64_t> files{0};     // files listed so far by the running walk
    std::atomic<uint64_t> expected{0};  // set by the caller before the scan (the scan leaves it)
};

// The default number of walk threads: 4/5 of the hardware threads, at least
// 1 and at most 12.
uint32_t default_worker_threads();

namespace detail {

enum WalkStatus : uint32_t { kWalkDone = 0, kWalkCancelled = 1, kWalkFailed = 2 };

struct Walked {
    uint32_t status = kWalkFailed;
    std::vector<Listing> listings;  // in no particular order; none when handed to a receiver
    std::string error;              // set when failed
    ScanIssues issues;
};

struct WalkOptions {
    // Also list names a table cannot store (a search stores none).
    bool any_names = false;
    // List regular files without a status call each (size and time 0); a
    // search reads them from the opened file.
    bool sizes = true;
    // When set, each folder's listing goes here as soon as it is made, on the
    // walking thread, with the number of its files the rules left out,
    // instead of being collected. Must be thread-safe and must not throw.
    std::function<void(Listing&& listing, uint64_t left_out)> receive;
};

// Lists the folder `rel` (empty for the root) and every folder below it that
// the rules let in. `chain` is the chain of the start folder's parent: for
// the root, the rules' base chain. `workers` 0 means the default; the calling
// thread is one of them. A root that cannot be read fails the walk; a folder
// below it that refuses reading lists as present and empty (counted in the
// issues).
Walked walk_tree(const std::filesystem::path& root, const std::string& rel, IgnoreChainPtr chain,
                 const RootRules& rules, uint32_t workers, ScanProgress& progress, const std::atomic<bool>& cancel,
                 const WalkOptions& options = {});

// Called with each folder's `rel` just before the folder is handled, on the
// worker's thread; tests install one that throws to make a folder fail, or
// changes the tree under the walk. Installs `probe` (null for none, the
// default) and returns the previous one.
using FolderProbe = void (*)(const std::string& rel);
FolderProbe set_folder_probe(FolderProbe probe);

}  // namespace detail
}  // namespace editor
