#include "app/text_view/background/viewport_priority.h"

#include <algorithm>
#include <limits>

namespace zun_app {

namespace {

int32_t capped(uint64_t distance) {
    return static_cast<int32_t>(std::min<uint64_t>(distance, std::numeric_limits<int32_t>::max()));
}

}  // namespace

PriorityKey viewport_priority(const BackgroundScheduler::TaskSpec& spec, const ViewportSnapshot& viewport,
                              bool reveal_sweep, uint32_t anchor_line) {
    const uint64_t line = static_cast<uint64_t>(std::max<int64_t>(spec.line, 0));
    const bool layout = spec.task_class == TaskClass::Layout;
    const bool rows = spec.task_class == TaskClass::RowCount;
    if (rows && reveal_sweep) {
        const uint64_t d = line > anchor_line ? line - anchor_line : anchor_line - line;
        return {static_cast<int32_t>(PriorityBand::Near), capped(d), 0};
    }
    if (!layout && !rows) return {spec.band, spec.distance, 0};
    const uint64_t first = viewport.first;
    const uint64_t last = first + static_cast<uint64_t>(std::max(viewport.count - 1, 0));
    uint64_t d = 0;
    if (line < first) d = first - line;
    if (line > last) d = line - last;
    if (d == 0) return {static_cast<int32_t>(PriorityBand::Visible), 0, 0};
    const PriorityBand band = d <= kNearLines ? PriorityBand::Near : PriorityBand::Far;
    return {static_cast<int32_t>(band), capped(d), 0};
}

std::optional<LineSpanRange> prefetch_window(const ViewportSnapshot& now, uint32_t previous_first) {
    if (now.count < 1 || now.total == 0 || now.first == previous_first) return std::nullopt;
    const int64_t span = 2 * int64_t{now.count};
    int64_t from = 0;
    int64_t to = 0;
    if (now.first > previous_first) {
        from = int64_t{now.first} + now.count + kNearLines;
        to = from + span;
    } else {
        to = int64_t{now.first} - kNearLines;
        from = to - span;
    }
    from = std::clamp<int64_t>(from, 0, now.total);
    to = std::clamp<int64_t>(to, 0, now.total);
    if (to <= from) return std::nullopt;
    return LineSpanRange{static_cast<uint32_t>(from), static_cast<uint32_t>(to)};
}

}  // namespace zun_app
