#include "editor/workspace/scan/scan_tree.h"

#include "editor/workspace/rules/root_rules.h"
#include "editor/workspace/scan/build_table.h"

namespace editor {

ScanResult scan_tree(const std::filesystem::path& root, const RootRules& rules, const FileTable* previous,
                     uint32_t workers, ScanProgress& progress, const std::atomic<bool>& cancel) {
    detail::Walked walked = detail::walk_tree(root, std::string(), rules.base_chain, rules, workers, progress, cancel);
    ScanResult result;
    result.issues = std::move(walked.issues);
    if (walked.status != detail::kWalkDone) {
        result.status = walked.status;
        result.error = std::move(walked.error);
        return result;
    }
    detail::Built built = detail::build_table(std::move(walked.listings), previous);
    if (!built.data) {
        result.error = std::move(built.error);
        return result;
    }
    result.status = kScanDone;
    result.changed = built.changed;
    result.table.emplace(root, std::move(*built.data));
    return result;
}

ScanResult scan_tree(const std::filesystem::path& root, const FileTable* previous, uint32_t workers,
                     ScanProgress& progress, const std::atomic<bool>& cancel) {
    return scan_tree(root, default_root_rules(), previous, workers, progress, cancel);
}

}  // namespace editor
