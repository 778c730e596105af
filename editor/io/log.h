// Process-level log lines on standard error, one line each in the form
// "[LEVEL][area] message".
#pragma once

#include <string_view>

namespace editor {

enum class LogLevel { Debug, Info, Warn, Error };

const char* log_level_name(LogLevel level);

// Writes "[LEVEL][area] message\n" to standard error in one write.
void log_line(LogLevel level, std::string_view area, std::string_view message);

}  // namespace editor
