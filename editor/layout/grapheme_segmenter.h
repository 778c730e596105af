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

// The same segmentation in compact form, for long texts that are mostly one
// byte a cluster: every byte is a cluster of its own except the clusters
// listed in `joined`, and break opportunities are one flag a byte instead of
// a record a cluster.
struct CompactClusters {
    struct Span {
        uint64_t offset = 0;  // relative to the segmented text
        uint64_t length = 0;  // at least 2
    };
    std::vector<Span> joined;  // in order
    // breaks[i] != 0: a line may break after byte i, which ends a cluster
    // and is not the last byte. Empty when break opportunities were not
    // asked for.
    std::vector<uint8_t> breaks;
};

class IGraphemeSegmenter {
public:
    virtual ~IGraphemeSegmenter() = default;
    // Appends one record per cluster of `text`, in order, covering it
    // without gaps.
    virtual void segment(std::string_view text, std::vector<GraphemeInfo>& out) const = 0;
    // Replaces `out` with segment()'s answer for `text` in compact form,
    // with the break opportunities when `with_breaks`. This one converts
    // segment()'s records (clamped to the text, as the wrap clamps them);
    // a segmenter with a faster road for some texts overrides it.
    virtual void segment_compact(std::string_view text, bool with_breaks, CompactClusters& out) const;
};

}  // namespace editor::layout
