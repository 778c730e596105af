// The line texts that a row-count or layout request copies on the GUI
// thread, within a byte budget: a request never copies an unbounded amount
// of text, and a single line too long to copy whole is left to the caller,
// which handles it in windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace editor {
class PieceTable;
}

namespace zun_app {

inline constexpr uint64_t kRequestByteBudget = uint64_t{4} << 20;  // 4 MiB per request
inline constexpr uint64_t kLongLineBytes = uint64_t{1} << 20;      // 1 MiB: a line above it is not copied

struct LineTextBatch {
    // The texts of lines first_line, first_line + 1, ... without one
    // trailing LF and then one trailing CR.
    std::vector<std::string> texts;
    uint64_t bytes = 0;  // sum of the texts' sizes
    // The batch stopped before the line first_line + texts.size() because
    // that line is longer than the long-line limit.
    bool stopped_at_long_line = false;
};

// The texts of lines [first_line, end_line), as many leading lines as fit
// `budget` bytes together (always the first one when it is not long), and
// none of a line longer than `long_line`.
LineTextBatch collect_line_texts(const editor::PieceTable& table, uint32_t first_line, uint32_t end_line,
                                 uint64_t budget = kRequestByteBudget, uint64_t long_line = kLongLineBytes);

}  // namespace zun_app
