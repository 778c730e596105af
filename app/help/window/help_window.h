// The one help window of the process.
//
// Stand-in: there is no help window yet; `open_help` logs the target it
// would show. The help issue fills it in place.
#pragma once

#include "app/help/help_target.h"

namespace zun_app::help {

// Shows the help window at `target` (only the window for an empty slug).
// Stand-in: logs "help: open <slug>#<anchor>" as a Qt info message.
void open_help(const HelpTarget& target);

}  // namespace zun_app::help
