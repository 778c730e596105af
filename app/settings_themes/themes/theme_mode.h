// The two enumerations that name a look: the kind of a colour scheme and the
// built-in interface theme that gives the metrics.
#pragma once

namespace zun_app {

// The kind of a colour scheme.
enum class ThemeMode : int { Dark = 0, Light = 1 };

// The built-in interface theme that serves as base (its metrics, and for a
// built-in theme its colours).
enum class ThemeDirection : int { Slate = 0, Graphite = 1 };

}  // namespace zun_app
