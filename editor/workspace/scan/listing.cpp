#include "editor/workspace/scan/listing.h"

namespace editor {

void ScanIssues::add(const ScanIssues& other) {
    unlistable_folders += other.unlistable_folders;
    iteration_errors += other.iteration_errors;
    unstorable_names += other.unstorable_names;
    if (first_reason.empty()) first_reason = other.first_reason;
}

namespace detail {

void Listing::clear() {
    rel.clear();
    names.clear();
    name_offsets.clear();
    name_lengths.clear();
    sizes.clear();
    mtimes.clear();
    verdicts.clear();
}

bool push_file(Listing& listing, std::string_view name, uint64_t size, int64_t mtime) {
    if (static_cast<uint64_t>(listing.names.size()) + name.size() > 0xFFFFFFFFull) return false;
    listing.name_offsets.push_back(static_cast<uint32_t>(listing.names.size()));
    listing.name_lengths.push_back(static_cast<uint16_t>(name.size()));
    listing.names.append(name);
    listing.sizes.push_back(size);
    listing.mtimes.push_back(mtime);
    return true;
}

}  // namespace detail
}  // namespace editor
