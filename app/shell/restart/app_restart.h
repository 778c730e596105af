// The restart of the program on request.
//
// Stand-in: a restart cannot be armed yet, so `armed` is always false; the
// program-entry issue fills it in place.
#pragma once

namespace zun_app::app_restart {

inline bool armed() { return false; }

}  // namespace zun_app::app_restart
