// Interim stand-in (replaced by the recovery work): same_path only, without the portable-path and project helpers.
#pragma once

#include <QString>

namespace zun_app {

// True when both name the same file: separators made "/", cleaned and
// compared exactly (letter case counts on this platform).
bool same_path(const QString& a, const QString& b);

}  // namespace zun_app
