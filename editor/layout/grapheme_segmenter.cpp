#include "editor/layout/grapheme_segmenter.h"

#include <algorithm>
#include <stdexcept>

namespace editor::layout {

void IGraphemeSegmenter::segment_compact(std::string_view text, bool with_breaks, CompactClusters& out) const {
    out.joined.clear();
    out.breaks.assign(with_breaks ? text.size() : 0, 0);
    std::vector<GraphemeInfo> records;
    records.reserve(text.size());
    segment(text, records);
    const uint64_t size = text.size();
    for (const GraphemeInfo& g : records) {
        if (g.offset > size) throw std::out_of_range("grapheme segmenter reported a cluster beyond its text");
        const uint64_t length = std::min(g.length, size - g.offset);
        if (length > 1) out.joined.push_back({g.offset, length});
        const uint64_t end = g.offset + length;
        if (with_breaks && g.break_after && length > 0 && end < size) out.breaks[end - 1] = 1;
    }
}

}  // namespace editor::layout
