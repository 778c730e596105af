// Ordering of release version texts and the system-version minimum.
#pragma once

#include <QVersionNumber>
#include <string_view>

namespace zun_app::updates {

// 1 when `a` is newer, -1 when `b` is newer, 0 when they count as equal:
// the first four dot-separated fields of the text before any "+" or "-",
// each read as a signed 64-bit number (all-digit overflow = the largest
// value, anything else unreadable = 0).
int compare_versions(std::u16string_view a, std::u16string_view b);

// Whether `current` reaches the minimum `min_os`; a minimum without leading
// digits is always met.
bool os_meets_minimum(std::u16string_view min_os, const QVersionNumber& current);

// The running system's version as the feed's minimums mean it: the C
// library's ("2.36" on Debian 12).
QVersionNumber current_system_version();

}  // namespace zun_app::updates
