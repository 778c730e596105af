// What the text view hands its background scheduler about the viewport: the
// visible lines, the priority bands of its work, the key that orders pending
// tasks around the viewport, and the window that is prefetched after a
// scroll. Plain values and functions, so the rules are checked without a view.
#pragma once

#include <cstdint>
#include <optional>

#include "app/text_view/background/background_scheduler.h"

namespace zun_app {

struct ViewportSnapshot {
    uint32_t first = 0;  // first visible document line
    int count = 0;       // visible lines
    uint32_t total = 0;  // the document's line count, 0 without a document

    friend bool operator==(const ViewportSnapshot&, const ViewportSnapshot&) = default;
};

enum class PriorityBand : int32_t {
    Visible = 0,
    Near = 1000,
    Prefetch = 2000,
    Far = 3000,
};

// Lines from the visible ones within which work counts as near.
inline constexpr uint32_t kNearLines = 400;

// The band and distance of a pending task: layouts (and row counts outside
// a reveal) by their line's distance from the visible lines; row counts
// during a reveal by their distance from the line to reveal; other classes
// keep their key.
PriorityKey viewport_priority(const BackgroundScheduler::TaskSpec& spec, const ViewportSnapshot& viewport,
                              bool reveal_sweep, uint32_t anchor_line);

// Lines [first, end).
struct LineSpanRange {
    uint32_t first = 0;
    uint32_t end = 0;

    friend bool operator==(const LineSpanRange&, const LineSpanRange&) = default;
};

// Two screens of lines, 400 lines beyond the viewport in the direction it
// scrolled since `previous_first`; nothing without a scroll or a screen.
std::optional<LineSpanRange> prefetch_window(const ViewportSnapshot& now, uint32_t previous_first);

}  // namespace zun_app
