// Scans one root folder into a file table: a parallel walk of the folders the
// rules let in, then a build in canonical order that keeps the verdicts of
// files unchanged since the previous table.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "editor/workspace/scan/listing.h"
#include "editor/workspace/scan/walk_tree.h"
#include "editor/workspace/table/file_table.h"

namespace editor {

struct RootRules;

enum ScanStatus : uint32_t { kScanDone = 0, kScanCancelled = 1, kScanFailed = 2 };

struct ScanResult {
    uint32_t status = kScanFailed;
    std::optional<FileTable> table;  // present exactly when done
    std::string error;
    bool changed = true;  // the table differs from `previous`, or there was none
    ScanIssues issues;    // what the table may lack although the scan is done
};

// `previous` may be null; `workers` 0 means default_worker_threads().
ScanResult scan_tree(const std::filesystem::path& root, const RootRules& rules, const FileTable* previous,
                     uint32_t workers, ScanProgress& progress, const std::atomic<bool>& cancel);
ScanResult scan_tree(const std::filesystem::path& root, const FileTable* previous, uint32_t workers,
                     ScanProgress& progress, const std::atomic<bool>& cancel);

}  // namespace editor
