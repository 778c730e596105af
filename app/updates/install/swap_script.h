// The shell script that replaces the application tree after the program
// has quit: it outlives the program, swaps the trees and relaunches.
#pragma once

#include <QString>

namespace zun_app::updates {

// The script, run by /bin/sh with: the pid to wait for, the staged tree,
// the target tree, the log file, the result file, the exchange program and
// the number of 0.1 s turns to wait (600 when left out). It holds no text
// from outside: every value arrives as an argument.
QString swap_script_text();

}  // namespace zun_app::updates
