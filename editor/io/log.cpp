#include "editor/io/log.h"

#include <unistd.h>

#include <string>

namespace editor {

const char* log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Info: return "INFO";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Error: return "ERROR";
    }
    return "INFO";
}

void log_line(LogLevel level, std::string_view area, std::string_view message) {
    std::string line;
    line.reserve(area.size() + message.size() + 16);
    line += '[';
    line += log_level_name(level);
    line += "][";
    line += area;
    line += "] ";
    line += message;
    line += '\n';
    // One write keeps lines from several threads whole.
    size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

}  // namespace editor
