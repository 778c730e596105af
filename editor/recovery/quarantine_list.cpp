#include "editor/recovery/quarantine_list.h"

#include <algorithm>

namespace editor {

bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.path == b.path && a.size == b.size && a.mtime == b.mtime;
}

bool is_quarantined(std::span<const QuarantineEntry> entries, const FileIdentity& identity) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QuarantineEntry& e) { return same_file(e.identity, identity); });
}

void record_crash(std::vector<QuarantineEntry>& entries, const FileIdentity& identity, int64_t now) {
    auto recorded = std::find_if(entries.begin(), entries.end(),
                                 [&](const QuarantineEntry& e) { return same_file(e.identity, identity); });
    if (recorded != entries.end()) {
        ++recorded->strikes;
        recorded->when = now;
    } else {
        entries.push_back(QuarantineEntry{identity, now, 1});
        recorded = entries.end() - 1;
    }
    size_t keep = static_cast<size_t>(recorded - entries.begin());

    // A list read from storage may hold more than one overflow.
    while (entries.size() > kQuarantineCapacity) {
        size_t oldest = entries.size();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i == keep) continue;
            if (oldest == entries.size() || entries[i].when < entries[oldest].when) oldest = i;
        }
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(oldest));
        if (oldest < keep) --keep;
    }
}

bool forget(std::vector<QuarantineEntry>& entries, const FileIdentity& identity) {
    const size_t before = entries.size();
    std::erase_if(entries, [&](const QuarantineEntry& e) { return same_file(e.identity, identity); });
    return entries.size() != before;
}

}  // namespace editor
