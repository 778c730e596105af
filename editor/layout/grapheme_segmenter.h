// How the layout splits text into grapheme clusters and finds where a line
// may break. The text view implements it with the toolkit's Unicode rules.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace editor::layout {

struct GraphemeInfo {
    uint64_t offset = 0;  // first byte, relative to the segmented text
    uint64_t length = 0;  // bytes
    // A line may break between this cluster and the next; never set on the
    // last cluster of the segmented text.
    bool break_after = false;
};

class IGraphemeSegmenter {
public:
    virtual ~IGraphemeSegmenter() = default;
    // Appends one record per cluster of `text`, in order, covering it
    // without gaps.
    virtual void segment(std::string_view text, std::vector<GraphemeInfo>& out) const = 0;
};

}  // namespace editor::layout
