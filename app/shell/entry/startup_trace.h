// A start-up trace for measuring: with ZUN_TRACE_STARTUP set in the
// environment, the program writes "[TRACE][startup] first frame" to standard
// error once the window's first frame that shows its current tab (or the
// window itself when it has no tab) has been painted.
#pragma once

class QWidget;

namespace zun_app::entry {

inline constexpr char kStartupTraceVariable[] = "ZUN_TRACE_STARTUP";
inline constexpr char kFirstFrameLine[] = "[TRACE][startup] first frame\n";

// Does nothing unless the variable is set.
void trace_first_frame(QWidget* window);

}  // namespace zun_app::entry
