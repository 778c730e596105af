#include "editor/document/breakpoint_set.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace editor {

bool BreakpointSet::toggle(uint32_t line) {
    if (lines_.erase(line) != 0) return false;
    lines_.insert(line);
    return true;
}

void BreakpointSet::shift_lines(uint32_t line, int delta) {
    if (delta == 0 || lines_.empty()) return;
    const int64_t from = line;
    const int64_t removed_end = delta < 0 ? from - static_cast<int64_t>(delta) : from;  // first line kept after a removal
    std::set<uint32_t> shifted;
    for (uint32_t existing : lines_) {
        const int64_t l = existing;
        if (l < from) {
            shifted.insert(shifted.end(), existing);
        } else if (l >= removed_end) {
            const int64_t moved = std::clamp<int64_t>(l + delta, 0, std::numeric_limits<uint32_t>::max());
            shifted.insert(shifted.end(), static_cast<uint32_t>(moved));
        }
    }
    lines_ = std::move(shifted);
}

}  // namespace editor
