// A foldable range of document lines: the header stays visible and carries
// the marker; the body is header + 1 .. last.
#pragma once

#include <cstdint>

namespace editor {

struct FoldRange {
    uint32_t header = 0;
    uint32_t last = 0;  // valid when last > header

    friend bool operator==(const FoldRange&, const FoldRange&) = default;
};

}  // namespace editor
