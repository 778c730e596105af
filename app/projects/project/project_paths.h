// Interim stand-in (replaced by the recovery work): only same_path, on this platform's
// rules (separators made "/", cleaned, compared byte for byte with letter case).
#pragma once

#include <QString>

namespace zun_app {

// True when both name the same file: cleaned and compared as they are, so
// that "a.txt" and "A.txt" stay two files.
bool same_path(const QString& a, const QString& b);

}  // namespace zun_app
