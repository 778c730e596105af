// The ordered set of lines that carry a breakpoint marker in the gutter,
// shifted when edits insert or remove line breaks.
#pragma once

#include <cstdint>
#include <set>

namespace editor {

class BreakpointSet {
public:
    // True when the line now has a breakpoint, false when it was removed.
    bool toggle(uint32_t line);
    bool contains(uint32_t line) const { return lines_.count(line) != 0; }
    const std::set<uint32_t>& lines() const { return lines_; }
    // After `delta` line breaks were inserted at `line` (delta > 0) or -delta
    // removed starting at it (delta < 0): lines below it stay, lines from it
    // move by delta, and for a removal the lines line .. line - delta - 1
    // are dropped. Line numbers saturate.
    void shift_lines(uint32_t line, int delta);
    void clear() { lines_.clear(); }

private:
    std::set<uint32_t> lines_;
};

}  // namespace editor
