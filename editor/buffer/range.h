// A byte range [start, end) of a document or text; search matches, selections
// and spans of the whole system use it.
#pragma once

#include <cstdint>

namespace editor {

struct Range {
    uint64_t start = 0;
    uint64_t end = 0;  // exclusive

    uint64_t length() const { return end - start; }
    bool empty() const { return end == start; }
    bool contains(uint64_t offset) const { return offset >= start && offset < end; }

    friend bool operator==(const Range&, const Range&) = default;
};

}  // namespace editor
