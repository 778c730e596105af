// A start-up trace for measuring: with ZUN_TRACE_STARTUP set in the
// environment, the program writes "[TRACE][startup] first frame" to standard
// error once the window's first frame that shows its current tab (or the
// window itself when it has no tab) has been painted, and before the
// application object exists "[TRACE][startup] web schemes <ms> ms (cpu <ms>
// ms)" with the time the early registration of the page schemes took, on the
// wall clock and in processor time.
#pragma once

class QWidget;

namespace zun_app::entry {

inline constexpr char kStartupTraceVariable[] = "ZUN_TRACE_STARTUP";
inline constexpr char kFirstFrameLine[] = "[TRACE][startup] first frame\n";
inline constexpr char kWebSchemesTracePrefix[] = "[TRACE][startup] web schemes ";

// Does nothing unless the variable is set.
void trace_first_frame(QWidget* window);

}  // namespace zun_app::entry
